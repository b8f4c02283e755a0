#pragma once

#include "prep/StudyReport.h"
#include "prep/screens/ChapterProgressChart.h"
#include "prep/screens/StudyDaysChart.h"
#include "session/Session.h"
#include "shell/BaseViewController.h"
#include "shell/Theme.h"

#include <QLabel>
#include <QPointer>

// 学习报告: the last 30 days' answers and accuracy, the streak of days
// studied, the daily target towards the exam date with today's progress,
// each chapter's practised share and accuracy, and, on a bank that tags its
// questions with 考点, the weakest 考点. The numbers are read off
// the main thread under the busy overlay, then drawn; every chart's numbers
// are also text for screen readers.
class StudyReportViewController : public BaseViewController {
    Q_OBJECT

public:
    explicit StudyReportViewController(std::shared_ptr<Session> session, QObject* parent = nullptr);

    // Whether the numbers have arrived and are drawn.
    bool loaded() const { return m_loaded; }
    const StudyReport& report() const { return m_report; }

    QLabel* daysSummaryLabel() const { return m_daysSummary; }
    QLabel* streakLabel() const { return m_streak; }
    QLabel* targetLabel() const { return m_target; }
    QLabel* progressLabel() const { return m_progress; }
    QLabel* missingLabel() const { return m_missing; }
    QLabel* weakPointsLabel() const { return m_weakPoints; }
    StudyDaysChart* daysChart() const { return m_daysChart; }
    ChapterProgressChart* chapterChart() const { return m_chapterChart; }

signals:
    void reportShown();

protected:
    void viewDidLoad() override;
    void viewWillAppear() override;
    void viewWillDisappear() override;

private:
    std::shared_ptr<Session> m_session;
    void load();
    void show(const StudyReport& report);
    void layOut();
    void applyColours(const Palette& colours);

    StudyReport m_report;
    bool m_loaded = false;
    QPointer<QLabel> m_daysTitle;
    QPointer<QLabel> m_daysSummary;
    QPointer<StudyDaysChart> m_daysChart;
    QPointer<QLabel> m_firstDay;
    QPointer<QLabel> m_lastDay;
    QPointer<QLabel> m_streak;
    QPointer<QLabel> m_target;
    QPointer<QLabel> m_progress;
    QPointer<QLabel> m_chapterTitle;
    QPointer<ChapterProgressChart> m_chapterChart;
    QPointer<QLabel> m_missing;
    QPointer<QLabel> m_pointsTitle;
    QPointer<QLabel> m_weakPoints;
};
