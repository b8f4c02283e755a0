#include "prep/screens/ExamAnswerCard.h"

#include "platform/Background.h"
#include "prep/PaperMarking.h"
#include "shell/Theme.h"

#include <QLabel>
#include <QScrollArea>

using PaperMarking::answered;

ExamAnswerCard::ExamAnswerCard(QWidget* parent, const QRect& frame, const QList<QuestionPtr>& paper)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("examAnswerCard"));
    setGeometry(frame);
    const Palette& colours = Theme::current();
    Background::fill(this, colours.groupedBackground);
    int done = 0;
    for (const QuestionPtr& question : paper)
        done += answered(*question) ? 1 : 0;
    m_tally =
        new QLabel(QStringLiteral("已答%1题 · 未答%2题").arg(done).arg(paper.size() - done), this);
    m_tally->setGeometry(15, 8, 200, 30);
    Theme::setTextColour(m_tally, colours.primaryText);
    m_close = new QPushButton(QStringLiteral("返回"), this);
    m_close->setFocusPolicy(Qt::TabFocus);
    m_close->setGeometry(240, 6, 70, 32);
    connect(m_close, &QPushButton::clicked, this, &QObject::deleteLater);

    auto* area = new QScrollArea(this);
    area->setGeometry(0, 44, width(), height() - 44);
    area->setFrameShape(QFrame::NoFrame);
    auto* grid = new QWidget(area);
    const int rows = int((paper.size() + kColumns - 1) / kColumns);
    // Room for the scroll bar beside the sixth column.
    grid->resize(width() - 24, rows * 48 + 10);
    for (qsizetype i = 0; i < paper.size(); ++i) {
        auto* cell = new QPushButton(QString::number(i + 1), grid);
        cell->setFocusPolicy(Qt::TabFocus);
        // The fill says answered or not; a screen reader hears it.
        cell->setAccessibleName(
            QStringLiteral("第%1题，%2")
                .arg(i + 1)
                .arg(answered(*paper.at(i)) ? QStringLiteral("已答") : QStringLiteral("未答")));
        cell->setGeometry(12 + int(i % kColumns) * 48, 5 + int(i / kColumns) * 48, 40, 40);
        cell->setStyleSheet(
            answered(*paper.at(i))
                ? QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 20px; }")
                      .arg(Theme::css(colours.action), Theme::css(colours.buttonTitle))
                : QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3;"
                                 " border-radius: 20px; }")
                      .arg(Theme::css(colours.background), Theme::css(colours.bodyText),
                           Theme::css(colours.actionDisabled)));
        const int index = int(i);
        connect(cell, &QPushButton::clicked, this, [this, index] {
            emit chosen(index);
            deleteLater();
        });
        m_cells.append(cell);
    }
    area->setWidget(grid);
    raise();
    show();
}
