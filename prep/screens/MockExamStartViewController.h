#pragma once

#include "prep/MockPaper.h"
#include "prep/UserStore.h"
#include "prep/screens/FixedPaperList.h"
#include "records/Question.h"
#include "session/Session.h"
#include "shell/BaseViewController.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>

class NavigationController;

// The start of a 全真模考: the bank's units (科目) to choose from when it has
// more than one, the paper drawn for the current subject and unit, its
// summary, the time of a full paper and the pass line (kept per subject), and
// 开始考试. A bank with fixed papers (历年真题, 模拟卷) lists them beside the
// drawn paper; one chosen is taken as published: its order, time and pass line.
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
    // Where the paper comes from: the saved exam settings or the default of a unit.
    QLabel* sourceLabel() const { return m_source; }
    QPushButton* startButton() const { return m_start; }
    QPushButton* fewerMinutesButton() const { return m_fewerMinutes; }
    QPushButton* moreMinutesButton() const { return m_moreMinutes; }
    QPushButton* lowerPassButton() const { return m_lowerPass; }
    QPushButton* higherPassButton() const { return m_higherPass; }
    // One button per unit, in the bank's order; none when there is no choice.
    QList<QPushButton*> unitButtons() const;
    // The unit the paper on show was drawn from; none: the whole bank.
    const MockPaper::Unit& unit() const { return m_drawnUnit; }
    const QList<QuestionPtr>& paper() const { return m_paper; }
    // The drawn paper and the bank's fixed papers to choose from.
    FixedPaperList* fixedPapers() const { return m_fixedPapers; }

protected:
    void viewDidLoad() override;
    void viewWillAppear() override;
    void viewWillDisappear() override;

private:
    void drawPaper();
    void showUnits(const QList<MockPaper::Unit>& units);
    void chooseUnit(int index);
    void styleUnitButtons();
    void layOut();
    int paperMinutes() const;
    int paperPassLine() const;
    void paperChosen();
    void readFixedPaper(const FixedPaper& chosen);
    void showSteppers(bool shown);
    void changeSettings(int minutes, int passPercent);
    void showSummary();
    void start();

    std::shared_ptr<Session> m_session;
    QString m_subject;
    std::shared_ptr<UserStore> m_store;
    ExamRoomSettings m_settings;
    QList<MockPaper::Unit> m_units;
    int m_chosenUnit = 0;
    MockPaper::Unit m_drawnUnit;
    // Each draw's number: only the latest one's paper is shown.
    int m_drawRun = 0;
    QList<QuestionPtr> m_paper;
    QPointer<FixedPaperList> m_fixedPapers;
    QPointer<QLabel> m_unitTitle;
    QList<QPointer<QPushButton>> m_unitButtons;
    QPointer<QLabel> m_summary;
    QPointer<QLabel> m_source;
    QPointer<QLabel> m_minutesTitle;
    QPointer<QLabel> m_minutes;
    QPointer<QLabel> m_passTitle;
    QPointer<QLabel> m_passPercent;
    QPointer<QPushButton> m_fewerMinutes;
    QPointer<QPushButton> m_moreMinutes;
    QPointer<QPushButton> m_lowerPass;
    QPointer<QPushButton> m_higherPass;
    QPointer<QPushButton> m_start;
};
