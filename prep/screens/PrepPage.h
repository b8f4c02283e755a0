#pragma once

#include "prep/PaperRecord.h"
#include "prep/screens/ExamDatePicker.h"
#include "prep/screens/ScoreTrendChart.h"
#include "session/Session.h"
#include "shell/Theme.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;

// The 备考 tab's page: the current subject's exam date with the days left
// and a picker to set it, the entry to 全真模考, the questions due for review
// today, the study report, the score trend and the last handed-in papers.
// It reads the signed-in user's store each time it is reloaded.
class PrepPage : public QWidget {
    Q_OBJECT

public:
    static constexpr int kShownPapers = 3;

    PrepPage(std::shared_ptr<Session> session, QWidget* parent);

    // Reads the subject, its exam date and its papers again.
    void reload();

    QLabel* countdownLabel() const { return m_countdown; }
    QLabel* examDateLabel() const { return m_examDate; }
    QPushButton* setDateButton() const { return m_setDate; }
    QPushButton* mockExamButton() const { return m_mockExam; }
    // "今日待复习 N 题"; disabled, saying so, while none is due.
    QPushButton* reviewButton() const { return m_review; }
    // 学习报告; enabled while a subject is chosen.
    QPushButton* reportButton() const { return m_report; }
    // "已掌握 N"; opens the mastered questions, disabled while there are none.
    QPushButton* masteredButton() const { return m_mastered; }
    // True while the review and mastered counts are being read again.
    bool isCounting() const { return m_shownCountRun != m_countRun; }
    // Average and best score per unit (科目) of the handed-in papers.
    QLabel* unitScoresLabel() const { return m_unitScores; }
    // One row per paper shown, newest first.
    const QList<QPushButton*>& paperRows() const { return m_paperRows; }
    QLabel* emptyHistoryLabel() const { return m_emptyHistory; }
    ExamDatePicker* datePicker() const { return m_picker; }
    ScoreTrendChart* trendChart() const { return m_chart; }

signals:
    // The exam date was set or cleared here.
    void examDateChanged();
    void mockExamRequested();
    void reviewRequested();
    void reportRequested();
    void masteredRequested();
    void paperChosen(qint64 paperId);
    // The review and mastered counts, read off the main thread, are on show.
    void dueCountShown();

private:
    std::shared_ptr<Session> m_session;
    void applyColours(const Palette& colours);
    void openPicker();
    void storeExamDate(const QDate& day);
    void showPapers(const QList<PaperRecord>& papers);
    void showDueCount();
    void showPaperUnderWay(UserStore& store, const QString& subject);
    void showUnitScores(const QList<PaperRecord>& papers);

    QWidget* m_dateCard;
    QLabel* m_dateTitle;
    QLabel* m_countdown;
    QLabel* m_examDate;
    QPushButton* m_setDate;
    QPushButton* m_mockExam;
    QPushButton* m_review;
    QPushButton* m_report;
    QPushButton* m_mastered;
    QLabel* m_unitScores;
    QLabel* m_historyTitle;
    QLabel* m_emptyHistory;
    ScoreTrendChart* m_chart;
    QList<QPushButton*> m_paperRows;
    QPointer<ExamDatePicker> m_picker;
    int m_countRun = 0; // the latest count asked for; an older one is stale
    int m_shownCountRun = 0;
};
