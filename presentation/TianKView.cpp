/*
 * Builds the input fields for a fill-in question's blanks and keeps what is typed in the question.
 * initQuestion drops the old fields and makes one per key blank, each filled from the stored
 * answer; it marks them at once when the answer is already shown. Each edit joins every field back
 * into the question's currentAnswer. showMarks locks the fields and colours them by the verdict
 * from BlankMarking::mark. Key presses in the fields pass through eventFilter, so Return moves on
 * to the next blank.
 */
#include "presentation/TianKView.h"

#include "records/AnswerFormat.h"
#include "records/BlankMarking.h"
#include "shell/Theme.h"

#include <QKeyEvent>

namespace {

// The frame and fill by style sheet; the text and the hint by palette, as
// a style sheet's text colour would make the hint half of it, which a
// marked blank's fill by night does not carry.
void paintField(QLineEdit* field, const QColor& background)
{
    const Palette& colours = Theme::current();
    field->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid %1; border-radius: 5px; "
                                        "background: %2; padding: 0 4px; }")
                             .arg(Theme::css(colours.fieldBorder), Theme::css(background)));
    QPalette palette = field->palette();
    palette.setColor(QPalette::Text, colours.fieldText);
    palette.setColor(QPalette::PlaceholderText, colours.fieldHint);
    field->setPalette(palette);
}

} // namespace

void TianKView::initQuestion(const QuestionPtr& question)
{
    for (QLineEdit* field : std::as_const(m_fields)) {
        field->hide();
        // Each old field is hidden at once because deleteLater only removes it once control
        // returns to the event loop.
        field->deleteLater();
    }
    m_fields.clear();
    m_question = question;
    // The number of fields follows the key: a null answer gives no fields and an empty one gives a
    // single field.
    const QStringList blanks = BlankMarking::splitBlanks(question->answer);
    const QStringList given = question->currentAnswer
                                  ? BlankMarking::splitBlanks(*question->currentAnswer)
                                  : QStringList();
    // TiankongQView sets its own font before calling this, so the fields take the question's font.
    const QFont font = parentWidget() ? parentWidget()->font() : QFont();
    for (qsizetype i = 0; i < blanks.size(); ++i) {
        auto* field = new QLineEdit(this);
        // One field per blank, so the placeholder names the blank it takes.
        field->setPlaceholderText(QStringLiteral("第%1个空格").arg(i + 1));
        field->setAccessibleName(field->placeholderText());
        field->setFont(font);
        paintField(field, Theme::current().fieldBackground);
        // value(i) gives an empty text for blanks past those already stored.
        field->setText(given.value(i));
        // Fields are stacked 40 apart, so the third field is at y 95. Their width is taken from
        // the current width, which must be set before this call.
        field->setGeometry(30, int(40 * i + 15), width() - 80, 30);
        field->installEventFilter(this);
        // textEdited fires for typing only, so the setText above does not rewrite the stored
        // answer.
        connect(field, &QLineEdit::textEdited, this, &TianKView::takeAnswer);
        field->show();
        m_fields.append(field);
    }
    if (question->isShowAnswer)
        showMarks(*question);
    // For three blanks the height is 125. TiankongQView reads this height after the call to place
    // the fields.
    resize(width(), int(40 * blanks.size() + 5));
}

bool TianKView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const qsizetype at = m_fields.indexOf(static_cast<QLineEdit*>(watched));
        // Return in the last field, or in a widget that is not a field, is not consumed here.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && at >= 0 &&
            at + 1 < m_fields.size()) {
            m_fields.at(at + 1)->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TianKView::takeAnswer()
{
    // Once the answer is shown, the stored answer no longer changes.
    if (!m_question || m_question->isShowAnswer)
        return;
    QStringList typed;
    for (const QLineEdit* field : std::as_const(m_fields))
        typed.append(field->text());
    // For example, fields "a", "" and "b" are stored as "a‖‖b".
    m_question->currentAnswer = BlankMarking::joinBlanks(typed);
}

void TianKView::showMarks(const Question& question)
{
    const BlankMarking::Verdict verdict =
        BlankMarking::mark(deCode(question.answer), question.currentAnswer.value_or(QString()));
    const Palette& colours = Theme::current();
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        // A field with no matching entry in the verdict is painted as wrong.
        const bool right = i < verdict.blanks.size() && verdict.blanks.at(i).right;
        m_fields.at(i)->setReadOnly(true);
        paintField(m_fields.at(i), right ? colours.rightBlank : colours.wrongBlank);
    }
}
