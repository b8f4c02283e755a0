#include "presentation/WenDaView.h"

#include "platform/Geometry.h"
#include "presentation/DSURLView.h"
#include "shell/Theme.h"

WenDaView::WenDaView(QWidget* parent) : QuestionBaseView(parent)
{
    // Confirming also takes the keyboard away.
    connect(okBtn(), &QPushButton::clicked, this, [this] { answerView()->clearFocus(); });
}

QPlainTextEdit* WenDaView::answerView()
{
    if (!m_answerView) {
        m_answerView = new QPlainTextEdit(this);
        m_answerView->setObjectName(QStringLiteral("answerView"));
        m_answerView->setStyleSheet(
            QStringLiteral("QPlainTextEdit { background: %1; border: none; }")
                .arg(Theme::css(Theme::day().answerArea)));
    }
    return m_answerView;
}

void WenDaView::resetUIFrame(const QuestionPtr& question)
{
    if (!question)
        return;
    QuestionBaseView::resetUIFrame(question);
    const qreal top = promptLab()->bottom() + 10;
    QPlainTextEdit* area = answerView();
    area->setFont(questionFont());
    Geometry::place(area, QRectF(10, top, 300, 200));
    area->show();
    setContentView(area, top + 200);
}
