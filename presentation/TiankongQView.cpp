#include "presentation/TiankongQView.h"

#include "platform/Geometry.h"
#include "presentation/DSURLView.h"
#include "shell/Theme.h"

void TianKView::initQuestion(const QuestionPtr& question)
{
    for (QLineEdit* field : std::as_const(m_fields)) {
        field->hide();
        field->deleteLater();
    }
    m_fields.clear();
    const QStringList blanks =
        question->answer.isNull() ? QStringList() : question->answer.split(u'‖');
    const QFont font = parentWidget() ? parentWidget()->font() : QFont();
    for (qsizetype i = 0; i < blanks.size(); ++i) {
        auto* field = new QLineEdit(this);
        field->setPlaceholderText(QStringLiteral("第%1个空格").arg(i + 1));
        field->setFont(font);
        field->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid %1; border-radius: 5px; "
                                            "background: %2; padding: 0 4px; }")
                                 .arg(Theme::css(Theme::day().fieldBorder),
                                      Theme::css(Theme::day().fieldBackground)));
        field->setGeometry(30, int(40 * i + 15), width() - 80, 30);
        connect(field, &QLineEdit::returnPressed, field, &QWidget::clearFocus);
        field->show();
        m_fields.append(field);
    }
    resize(width(), int(40 * blanks.size() + 5));
}

TianKView* TiankongQView::tkView()
{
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
    setFont(questionFont());
    blanks->resize(width(), blanks->height());
    blanks->initQuestion(question);
    Geometry::place(blanks, QRectF(0, top, width(), blanks->height()));
    blanks->show();
    setContentView(blanks, top + blanks->height());
}
