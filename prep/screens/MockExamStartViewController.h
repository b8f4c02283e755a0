#pragma once

#include "prep/UserStore.h"
#include "records/Question.h"
#include "session/Session.h"
#include "shell/BaseViewController.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>

class NavigationController;

// The start of a 全真模考: the paper drawn for the current subject, its
// summary, the time limit and pass line (kept per subject), and 开始考试.
class MockExamStartViewController : public BaseViewController {
    Q_OBJECT

public:
    static constexpr int kMinuteStep = 10;
    static constexpr int kPercentStep = 5;

    explicit MockExamStartViewController(std::shared_ptr<Session> session,
                                         QObject* parent = nullptr);

    // The way into 全真模考: the paper under way when there is one (handed in
    // at once when its time ran out meanwhile), otherwise this start screen.
    static void open(NavigationController* navigation, const std::shared_ptr<Session>& session);
    // Whether the current subject has a paper under way.
    static bool paperUnderWay(Session& session);

    QLabel* summaryLabel() const { return m_summary; }
    QPushButton* startButton() const { return m_start; }
    QPushButton* fewerMinutesButton() const { return m_fewerMinutes; }
    QPushButton* moreMinutesButton() const { return m_moreMinutes; }
    QPushButton* lowerPassButton() const { return m_lowerPass; }
    QPushButton* higherPassButton() const { return m_higherPass; }
    const QList<QuestionPtr>& paper() const { return m_paper; }

protected:
    void viewDidLoad() override;
    void viewWillAppear() override;
    void viewWillDisappear() override;

private:
    void drawPaper();
    void changeSettings(int minutes, int passPercent);
    void showSummary();
    void start();

    std::shared_ptr<Session> m_session;
    QString m_subject;
    std::shared_ptr<UserStore> m_store;
    ExamRoomSettings m_settings;
    QList<QuestionPtr> m_paper;
    QPointer<QLabel> m_summary;
    QPointer<QLabel> m_source;
    QPointer<QLabel> m_minutes;
    QPointer<QLabel> m_passPercent;
    QPointer<QPushButton> m_fewerMinutes;
    QPointer<QPushButton> m_moreMinutes;
    QPointer<QPushButton> m_lowerPass;
    QPointer<QPushButton> m_higherPass;
    QPointer<QPushButton> m_start;
};
