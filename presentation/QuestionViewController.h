#pragma once

#include "presentation/PracticeHeader.h"
#include "presentation/PracticeKeys.h"
#include "presentation/QuestionBaseView.h"
#include "presentation/QuestionViews.h"
#include "records/PracticeMode.h"
#include "records/Question.h"
#include "session/Session.h"
#include "shell/BaseViewController.h"

#include <QLabel>
#include <QPointer>

#include <memory>

class AlertView;
class ImageButton;
class NormalSelectView;
class TiankongQView;
class WenDaView;

// The practice screen: one question at a time from the practice model it
// owns (its run: nothing else starts, steps or changes it), steps by buttons
// and swipes, favourite and note buttons, and in the mock examination the
// hand-in of the paper. It waits for the model's "over" unless it is handed a
// ready-made list (isSearch).
class QuestionViewController : public BaseViewController, public QuestionPage {
    Q_OBJECT

public:
    // run has been started (or handed its list) for this screen.
    QuestionViewController(std::shared_ptr<Session> session, std::unique_ptr<ExamModel> run,
                           QObject* parent = nullptr);
    ~QuestionViewController() override;

    // The run this screen walks.
    ExamModel& model() const { return *m_model; }

    void setIsSearch(bool search) { m_isSearch = search; }
    bool isSearch() const { return m_isSearch; }

    NormalSelectView* qView();
    TiankongQView* tkQView();
    WenDaView* wdView();
    QuestionBaseView* currentQView() const { return m_views ? m_views->current() : nullptr; }
    QLabel* numberLab();
    // "第k题 / 共N题" under the header's number.
    QLabel* positionLab();
    ImageButton* collectBtn();
    ImageButton* recordBtn();
    ImageButton* preBtn();
    ImageButton* nextBtn();
    QWidget* btnView();

    void refreshView();
    void showQuestionView(const QuestionPtr& question);
    QuestionBaseView* getQuestionView(const QuestionPtr& question);
    bool nextBtnAction();
    bool preBtnAction();
    void nextQuestionAnimation();
    void preQuestionAnimation();
    void collectBtnAction();
    void recordBtnAction();
    // The answer card of the chapter a chapter-practice run walks; other runs have none.
    void openAnswerCard() override;
    void sureAnswer(const QuestionPtr& question, qreal height);

    void viewWillAppear() override;
    void viewDidAppear() override;
    void viewWillDisappear() override;

    // A page turn is sliding away.
    bool isSliding() const;
    // Taps reach the page: no page is sliding and no busy overlay covers it.
    bool takesInput() override;

    QuestionViews* questionViews() override;
    void leavePage() override { backAction(); }
    void turnPage(bool forward) override { swipe(forward); }
    void toggleFavourite() override { collectBtnAction(); }
    void openNote() override { recordBtnAction(); }

    static constexpr int kSlideMs = 400;

    // The question on show; nothing before the first.
    QuestionPtr shownQuestion() const { return m_shown; }

protected:
    void viewDidLoad() override;

private:
    // The screen walks its run: one covered or left before its first
    // question was shown gives its run up and stays empty.
    bool ownsRun() const { return !m_gaveUpRun; }
    // Steps, the favourite and the note act only on this screen's own run,
    // once its first question is out and while no paper is being handed in.
    bool canStep() const;
    void showFirstQuestion();
    // The view takes the keyboard focus while it is on screen, so that its keys reach it.
    void takeKeyboard();
    void handIn();
    void showAlert(const QString& title, const QString& message);
    void swipe(bool forward);
    void layOutViews();
    void applyColours(bool night);
    void setHandInLook(bool handIn);
    static void showStepImages(ImageButton* button, const QString& stem);

    std::unique_ptr<QuestionViews> m_views;
    PracticeHeader* header();

    std::unique_ptr<PracticeHeader> m_header;
    QPointer<ImageButton> m_collectBtn;
    QPointer<ImageButton> m_recordBtn;
    QPointer<QWidget> m_btnView;
    QPointer<ImageButton> m_preBtn;
    QPointer<ImageButton> m_nextBtn;
    QPointer<QLabel> m_cropImgView;
    std::shared_ptr<Session> m_session;
    std::unique_ptr<ExamModel> m_model;
    const PracticeMode m_mode;
    bool m_getOver;
    QuestionPtr m_shown;
    bool m_isSearch = false;
    bool m_laidOut = false;
    bool m_firstShown = false;
    bool m_handingIn = false;
    bool m_gaveUpRun = false;
};
