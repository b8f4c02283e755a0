#pragma once

#include "prep/ExamTimer.h"
#include "prep/OpenPaperWriter.h"
#include "prep/PaperMarking.h"
#include "prep/screens/ExamAnswerCard.h"
#include "presentation/PracticeKeys.h"
#include "presentation/QuestionViews.h"
#include "records/Question.h"
#include "session/Session.h"
#include "shell/BaseViewController.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

class AlertView;

// A 全真模考 under way: one question at a time with the countdown in the
// header, choices that stay changeable, and no verdict, answer or
// explanation until the paper is handed in. The clock is the wall clock
// (PrepClock): at zero the paper is handed in by itself, dated when its time
// ran out. Handing in marks the paper, stores it, and replaces this screen
// with the report. Each answer, flag (标记) and the question on show are
// written to the user's open paper as they change, off the main thread, so
// leaving the screen or a kill loses none of them. The practice screen's
// keys choose options and turn pages here too.
class TimedExamViewController : public BaseViewController, public QuestionPage {
    Q_OBJECT

public:
    static constexpr int kTickMs = 1000;
    static const QString kLeaveMessage;

    TimedExamViewController(std::shared_ptr<Session> session, QList<QuestionPtr> paper,
                            ExamTimer timer, PaperMarking::Sitting sitting, int position = 0,
                            QObject* parent = nullptr);

    QLabel* countdownLabel() const { return m_countdown; }
    QLabel* numberLabel() const { return m_number; }
    // The view of the question on show, and the views of every kind.
    QuestionBaseView* questionView() const { return m_views ? m_views->current() : nullptr; }
    QuestionViews* questionViews() override { return m_views.get(); }
    QPushButton* preButton() const { return m_pre; }
    QPushButton* nextButton() const { return m_next; }
    QPushButton* cardButton() const { return m_card; }
    ExamAnswerCard* answerCard() const { return m_answerCard; }
    QPushButton* handInButton() const { return m_handIn; }
    // 标记: flags the question on show, or takes its flag away.
    QPushButton* flagButton() const { return m_flag; }
    bool flagged(int index) const { return m_sitting.flagged.value(index); }
    // Blocks until every change made so far is in the store.
    void waitForSaved() { m_writer.waitForDone(); }
    QPushButton* leaveButton() const { return m_leave; }
    int index() const { return m_index; }
    const QList<QuestionPtr>& paper() const { return m_paper; }
    int unanswered() const;

    // Reads the clock: the countdown, its notices, the hand-in at zero.
    void tick();

    void viewWillAppear() override;
    void viewDidAppear() override;
    void viewWillDisappear() override;

    // Taps reach the question: no answer card and no busy overlay cover it.
    bool takesInput() override;
    // Escape closes the answer card first, then asks before leaving.
    void leavePage() override;
    void turnPage(bool forward) override;
    void openAnswerCard() override;

protected:
    void viewDidLoad() override;

private:
    void show(int index);
    void askHandIn();
    void askLeave();
    void applyColours(bool night);
    void handIn();
    // Writes the answers changed since the last write to the open paper.
    void persistAnswers();
    void toggleFlag();
    // The first failure of a spell of them is told; a success ends the spell.
    void noteSaved(const Result<>& saved);

    QList<QuestionPtr> m_paper;
    ExamTimer m_timer;
    PaperMarking::Sitting m_sitting;
    int m_index = 0;
    int m_lastRemaining;
    std::shared_ptr<Session> m_session;
    std::shared_ptr<UserStore> m_store;
    OpenPaperWriter m_writer;
    QList<std::optional<QString>> m_persisted;
    QList<bool> m_writing; // by position: an answer on its way to the store
    bool m_savingFails = false;
    QPointer<AlertView> m_timeNotice;
    QTimer m_ticker;
    QPointer<QLabel> m_number;
    QPointer<QLabel> m_countdown;
    std::unique_ptr<QuestionViews> m_views;
    QPointer<QWidget> m_bar;
    QPointer<QPushButton> m_pre;
    QPointer<QPushButton> m_next;
    QPointer<QPushButton> m_card;
    QPointer<ExamAnswerCard> m_answerCard;
    QPointer<QPushButton> m_handIn;
    QPointer<QPushButton> m_flag;
    QPointer<QPushButton> m_leave;
};
