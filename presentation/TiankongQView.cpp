/*
 * Lays out a fill-in question: the base view's prompt, then the blank fields under it, marked when
 * the answer is shown. resetUIFrame sets the fields' width before initQuestion, because the fields
 * take that width. It places them only after that call, because their height comes from the number
 * of blanks. verdictText lists every key blank with its mark for the base view's verdict area.
 */
#include "presentation/TiankongQView.h"

#include "platform/Geometry.h"
#include "presentation/DSURLView.h"
#include "records/AnswerFormat.h"
#include "records/BlankMarking.h"

TianKView* TiankongQView::tkView()
{
    // The view is made on first use; the QPointer is null again if the view is deleted, and a new
    // one is made.
    if (!m_tkView)
        m_tkView = new TianKView(this);
    return m_tkView;
}

void TiankongQView::resetUIFrame(const QuestionPtr& question)
{
    if (!question)
        return;
    QuestionBaseView::resetUIFrame(question);
    const qreal top = promptLab()->bottom();
    TianKView* blanks = tkView();
    // The font is set before initQuestion because each field copies its parent's font.
    setFont(questionFont());
    // Only the width matters here; the height is set by initQuestion.
    blanks->resize(width(), blanks->height());
    blanks->initQuestion(question);
    Geometry::place(blanks, QRectF(0, top, width(), blanks->height()));
    blanks->show();
    setContentView(blanks, top + blanks->height());
}

void TiankongQView::showAnswer(const QuestionPtr& question)
{
    QuestionBaseView::showAnswer(question);
    // After the base view shows the answer, the fields are locked and coloured blank by blank.
    tkView()->showMarks(*question);
}

// The key blank by blank, each marked, with what was written where it is wrong.
QString TiankongQView::verdictText(const Question& question) const
{
    const BlankMarking::Verdict verdict =
        BlankMarking::mark(deCode(question.answer), question.currentAnswer.value_or(QString()));
    QStringList lines{QStringLiteral("正确答案：")};
    for (qsizetype i = 0; i < verdict.blanks.size(); ++i) {
        const BlankMarking::BlankVerdict& blank = verdict.blanks.at(i);
        QString line = QStringLiteral("第%1空 %2：%3")
                           .arg(i + 1)
                           .arg(blank.right ? QStringLiteral("对") : QStringLiteral("错"))
                           .arg(blank.key);
        // A wrong blank that is empty or holds only spaces gets the unfilled note; otherwise the
        // trimmed text that was given is quoted.
        if (!blank.right)
            line += blank.given.trimmed().isEmpty()
                        ? QStringLiteral("（未填）")
                        : QStringLiteral("（你的答案：%1）").arg(blank.given.trimmed());
        lines.append(line);
    }
    if (verdict.extraBlanks)
        lines.append(QStringLiteral("填写的空格比答案多"));
    lines.append(question.isAnswerRight ? QStringLiteral("答题正确")
                                        : QStringLiteral("答题错误，继续努力！"));
    // A Unicode line separator is used rather than "\n".
    return lines.join(QChar::LineSeparator); // a line break the text layout keeps
}
