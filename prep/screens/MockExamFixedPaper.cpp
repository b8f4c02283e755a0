// The 全真模考 start screen's fixed papers (历年真题, 模拟卷): reading the one
// chosen, and its own time and pass line.
#include "prep/screens/MockExamStartViewController.h"

#include "platform/core/MainThread.h"
#include "prep/PaperMarking.h"

// A fixed paper is read as the draw is: off the main thread, under the busy overlay.
void MockExamStartViewController::paperChosen()
{
    styleUnitButtons();
    if (const FixedPaper* chosen = m_fixedPapers->chosenPaper())
        readFixedPaper(*chosen);
    else
        drawPaper();
}

void MockExamStartViewController::readFixedPaper(const FixedPaper& chosen)
{
    const int run = ++m_drawRun;
    m_paper.clear();
    m_start->setEnabled(false);
    m_summary->setText(QStringLiteral("正在读取试卷…"));
    m_source->setText(QStringLiteral("%1：按原卷的题序、限时和及格线").arg(chosen.name));
    showSteppers(false);
    showProgress();
    runThenOnMainThread(
        this,
        [chosen, manager = &m_session->databaseManager()] {
            DAO dao(*manager);
            return MockPaper::fixedPaper(dao, chosen);
        },
        [this, run, session = m_session](QList<QuestionPtr> paper) {
            if (run != m_drawRun)
                return;
            m_paper = std::move(paper);
            hideProgress();
            showSummary();
            // The paper's summary and 开始考试 come into view below the list.
            scrollView()->scrollToShow(m_start);
        });
}

int MockExamStartViewController::paperMinutes() const
{
    if (const FixedPaper* fixed = m_fixedPapers->chosenPaper())
        return MockPaper::fixedMinutes(*fixed, int(m_paper.size()));
    return MockPaper::minutesFor(m_settings.minutes, int(m_paper.size()));
}

int MockExamStartViewController::paperPassLine() const
{
    const int questions = int(m_paper.size());
    if (const FixedPaper* fixed = m_fixedPapers->chosenPaper())
        return MockPaper::fixedPassScore(*fixed, questions, m_settings.passPercent);
    return PaperMarking::passLine(questions, m_settings.passPercent);
}

// The steppers set a drawn paper's time and pass line; a fixed paper has its own.
void MockExamStartViewController::showSteppers(bool shown)
{
    for (QWidget* widget :
         std::initializer_list<QWidget*>{m_minutesTitle, m_fewerMinutes, m_minutes, m_moreMinutes,
                                         m_passTitle, m_lowerPass, m_passPercent, m_higherPass})
        widget->setVisible(shown);
    layOut();
}
