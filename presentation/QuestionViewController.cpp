#include "presentation/QuestionViewController.h"

#include "platform/AlertView.h"
#include "platform/Animations.h"
#include "platform/Announcer.h"
#include "platform/GestureRecognizer.h"
#include "platform/ImageButton.h"
#include "platform/NavigationController.h"
#include "platform/Snapshot.h"
#include "platform/TextStyle.h"
#include "presentation/DSURLView.h"
#include "presentation/NormalSelectView.h"
#include "presentation/NoteBookViewController.h"
#include "presentation/QuestionCardViewController.h"
#include "presentation/TiankongQView.h"
#include "presentation/WenDaView.h"
#include "records/AnswerFormat.h"
#include "shell/KeyboardFollower.h"
#include "shell/Theme.h"

#include <cmath>

namespace {

constexpr int kBarHeight = 60;

// The shared stem and the question's own text, as words without picture
// markers; loaders put a question's own text in either field.
QString spokenStem(const Question& question)
{
    QStringList parts;
    for (const QString& text : {question.questionText, question.subQuestionText}) {
        const QString plain = DSURLView::plainText(deCode(text)).simplified();
        if (!plain.isEmpty() && !parts.contains(plain))
            parts.append(plain);
    }
    return parts.join(u' ');
}

} // namespace

// The run's list may already be there.
QuestionViewController::QuestionViewController(std::shared_ptr<Session> session,
                                               std::unique_ptr<ExamModel> run, QObject* parent)
    : BaseViewController(parent), m_session(std::move(session)), m_model(std::move(run)),
      m_mode(m_model->questionModel()), m_getOver(!m_model->isLoading())
{
    connect(m_model.get(), &ExamModel::over, this, &QuestionViewController::refreshView);
    connect(m_model.get(), &ExamModel::verdictNotStored, this, [this](const QString& message) {
        if (ownsRun() && view())
            showAlert(QStringLiteral("提示"), message);
    });
}

QuestionViewController::~QuestionViewController() = default;

bool QuestionViewController::canStep() const
{
    return m_firstShown && !m_handingIn && ownsRun();
}

// The views of a mock paper keep a confirmed answer as it was.
QuestionViews* QuestionViewController::questionViews()
{
    if (!m_views)
        m_views = std::make_unique<QuestionViews>(
            scrollView()->contentView(), [this](QuestionBaseView* view) {
                view->setLocksConfirmedAnswers(m_mode == PracticeMode::MockExam);
                view->setRun(m_model.get());
                connect(view, &QuestionBaseView::sureAnswer, this,
                        &QuestionViewController::sureAnswer);
            });
    return m_views.get();
}

NormalSelectView* QuestionViewController::qView()
{
    return questionViews()->choices();
}

TiankongQView* QuestionViewController::tkQView()
{
    return questionViews()->blanks();
}

WenDaView* QuestionViewController::wdView()
{
    return questionViews()->written();
}

PracticeHeader* QuestionViewController::header()
{
    if (!m_header)
        m_header = std::make_unique<PracticeHeader>(scrollView()->contentView());
    return m_header.get();
}

QLabel* QuestionViewController::numberLab()
{
    return header()->numberLab();
}

QLabel* QuestionViewController::positionLab()
{
    return header()->positionLab();
}

ImageButton* QuestionViewController::collectBtn()
{
    if (!m_collectBtn) {
        m_collectBtn = new ImageButton(scrollView()->contentView());
        m_collectBtn->setObjectName(QStringLiteral("collectBtn"));
        m_collectBtn->setAccessibleName(QStringLiteral("收藏"));
        m_collectBtn->setGeometry(270, 0, 40, 40);
        m_collectBtn->setImageNamed(QStringLiteral("unCollect.png"));
        m_collectBtn->setImageNamed(QStringLiteral("collect1.png"), ImageButton::State::Selected);
        connect(m_collectBtn, &ImageButton::clicked, this,
                &QuestionViewController::collectBtnAction);
    }
    return m_collectBtn;
}

ImageButton* QuestionViewController::recordBtn()
{
    if (!m_recordBtn) {
        m_recordBtn = new ImageButton(scrollView()->contentView());
        m_recordBtn->setObjectName(QStringLiteral("recordBtn"));
        m_recordBtn->setAccessibleName(QStringLiteral("笔记"));
        m_recordBtn->setGeometry(220, 0, 40, 40);
        m_recordBtn->setImageNamed(QStringLiteral("record.png"));
        m_recordBtn->setImageNamed(QStringLiteral("isrecord.png"), ImageButton::State::Selected);
        connect(m_recordBtn, &ImageButton::clicked, this, &QuestionViewController::recordBtnAction);
    }
    return m_recordBtn;
}

QWidget* QuestionViewController::btnView()
{
    if (!m_btnView) {
        m_btnView = new QWidget(view());
        m_btnView->setObjectName(QStringLiteral("btnView"));
        m_btnView->setAutoFillBackground(true);
    }
    return m_btnView;
}

ImageButton* QuestionViewController::preBtn()
{
    if (!m_preBtn) {
        m_preBtn = new ImageButton(btnView());
        m_preBtn->setObjectName(QStringLiteral("preBtn"));
        m_preBtn->setAccessibleName(QStringLiteral("上一题"));
        m_preBtn->setGeometry(10, 5, 145, 50);
        showStepImages(m_preBtn, QStringLiteral("common_button_shang"));
        connect(m_preBtn, &ImageButton::clicked, this, &QuestionViewController::preBtnAction);
    }
    return m_preBtn;
}

ImageButton* QuestionViewController::nextBtn()
{
    if (!m_nextBtn) {
        m_nextBtn = new ImageButton(btnView());
        m_nextBtn->setObjectName(QStringLiteral("nextBtn"));
        m_nextBtn->setGeometry(165, 5, 145, 50);
        m_nextBtn->setTitleStyle(TextStyle::Row);
        setHandInLook(false);
        connect(m_nextBtn, &ImageButton::clicked, this, &QuestionViewController::nextBtnAction);
    }
    return m_nextBtn;
}

// The step buttons are pictures with their titles drawn in, by day and by night.
void QuestionViewController::showStepImages(ImageButton* button, const QString& stem)
{
    button->setImage(Theme::image(stem + QStringLiteral("_normal.png")));
    button->setImage(Theme::image(stem + QStringLiteral("_pressed.png")),
                     ImageButton::State::Pressed);
}

void QuestionViewController::setHandInLook(bool handIn)
{
    ImageButton* next = m_nextBtn;
    if (handIn) {
        next->setText(QStringLiteral("交卷"));
        next->setImage(QPixmap());
        next->setImage(QPixmap(), ImageButton::State::Pressed);
        QPixmap fill(1, 1);
        fill.fill(Theme::current().questionBarTint);
        next->setBackgroundImage(fill);
        next->setStyleSheet(QStringLiteral("border-radius: 5px;"));
        next->setAccessibleName(QString()); // its title says it
    } else {
        next->setText(QString());
        next->setAccessibleName(QStringLiteral("下一题"));
        showStepImages(next, QStringLiteral("common_button_xia"));
        next->setBackgroundImage(QPixmap());
    }
    next->setTitleColour(Theme::current().nextButtonTitle);
}

void QuestionViewController::viewDidLoad()
{
    auto* right = new SwipeGestureRecognizer(view(), SwipeGestureRecognizer::Direction::Right);
    auto* left = new SwipeGestureRecognizer(view(), SwipeGestureRecognizer::Direction::Left);
    connect(right, &GestureRecognizer::recognized, this,
            &QuestionViewController::preQuestionAnimation);
    connect(left, &GestureRecognizer::recognized, this,
            &QuestionViewController::nextQuestionAnimation);
    KeyboardFollower::setup(scrollView());
    view()->setProperty(DSURLView::kImagesFolderProperty, m_session->imgPath());
    view()->setFocusPolicy(Qt::ClickFocus); // a tap beside a text field gives the keys back
    view()->installEventFilter(new PracticeKeys(this, this));
    nextBtn();
    preBtn();
    showProgress();
}

// The list arrived, or a ready-made list is about to appear. The first
// question waits until the views are laid out at the screen's width.
void QuestionViewController::refreshView()
{
    if (!ownsRun())
        return;
    m_getOver = true;
    if (!m_laidOut)
        return; // shown once the view is laid out
    if (!m_isSearch && m_firstShown)
        return;
    showFirstQuestion();
}

void QuestionViewController::showFirstQuestion()
{
    m_firstShown = true;
    hideProgress();
    takeKeyboard();
    if (const QuestionPtr question = model().getNextQuestion())
        showQuestionView(question);
    else if (!m_isSearch && m_mode == PracticeMode::MockExam)
        showAlert(
            QStringLiteral("提示"),
            QStringLiteral("没有符合你考场设置的考题，请进入更多功能>>考试设置,进行重新设置"));
}

// A question of a type without a view of its own is shown in the previous one.
QuestionBaseView* QuestionViewController::getQuestionView(const QuestionPtr& question)
{
    return questionViews()->viewFor(*question);
}

void QuestionViewController::showQuestionView(const QuestionPtr& question)
{
    const int count = int(model().questionArray().size());
    header()->show(*question, model().currentIndex(), count);
    m_shown = question;
    // The page, as a screen reader says it: place, type and stem.
    Announcer::announce(view(), QStringLiteral("第%1题 / 共%2题，%3：%4")
                                    .arg(model().currentIndex())
                                    .arg(count)
                                    .arg(question->queTypeName, spokenStem(*question)));
    if (m_mode == PracticeMode::MockExam)
        setHandInLook(model().currentIndex() == model().questionArray().size());
    collectBtn()->setSelected(question->isCollect);
    collectBtn()->show();
    recordBtn()->setSelected(!question->noteStr.isEmpty());
    recordBtn()->show();
    QuestionBaseView* shown = getQuestionView(question);
    if (!shown)
        return;
    shown->resetUIFrame(question);
    scrollView()->setContentSize(
        QSize(shown->width(), int(std::ceil(shown->viewHeight())) + PracticeHeader::height()));
    scrollView()->setContentOffset(scrollView()->minimumOffset());
}

void QuestionViewController::showAlert(const QString& title, const QString& message)
{
    auto* alert = new AlertView(title, message, {QStringLiteral("确定")});
    // Whatever the alert said, the previous button works again afterwards.
    alert->onDismissed([button = QPointer<ImageButton>(m_preBtn)](int) {
        if (button)
            button->setEnabled(true);
    });
    alert->show(view()->window());
}

bool QuestionViewController::nextBtnAction()
{
    if (!canStep())
        return false;
    ExamModel& exam = model();
    if (m_mode == PracticeMode::MockExam && exam.currentIndex() == exam.questionArray().size()) {
        handIn();
        return false;
    }
    if (const QuestionPtr next = exam.getNextQuestion()) {
        showQuestionView(next);
        return true;
    }
    showAlert(QStringLiteral("提示"), QStringLiteral("已经是最后一题了"));
    return false;
}

// The paper is marked in memory at once and stored off the main thread, under
// the busy overlay; the totals are shown once it is stored.
void QuestionViewController::handIn()
{
    m_handingIn = true;
    showProgress();
    model().handPaper(this, [this](const Result<>& stored) {
        m_handingIn = false;
        hideProgress();
        takeKeyboard();
        showAlert(QStringLiteral("考试结果"),
                  stored ? model().kaoResult() : model().kaoResult() + u'\n' + stored.message());
    });
}

bool QuestionViewController::preBtnAction()
{
    if (!canStep())
        return false;
    if (const QuestionPtr previous = model().getPreQuestion()) {
        showQuestionView(previous);
        return true;
    }
    showAlert(QStringLiteral("提示"), QStringLiteral("已经是第一题了"));
    return false;
}

// The old page, drawn into a picture, covers the screen while the step is
// taken underneath, then slides away and goes; a refused step takes it away at
// once. While one page slides no other turn starts, so a second swipe or key
// during the slide turns nothing.
void QuestionViewController::swipe(bool forward)
{
    if (isSliding())
        return;
    delete m_cropImgView;
    m_cropImgView = makeSnapshotView(view(), view());
    const bool stepped = forward ? nextBtnAction() : preBtnAction();
    if (!stepped) {
        delete m_cropImgView;
        return;
    }
    QLabel* snapshot = m_cropImgView;
    snapshot->raise();
    const QRect from = snapshot->geometry();
    const QRect to(forward ? -from.width() : from.width(), from.y(), from.width(), from.height());
    // Hidden at once, deleted later: the completion runs inside the slide's own animation.
    Animations::animateGeometry(snapshot, to, kSlideMs, [snapshot] {
        snapshot->hide();
        snapshot->deleteLater();
    });
}

bool QuestionViewController::isSliding() const
{
    return m_cropImgView && !m_cropImgView->isHidden();
}

bool QuestionViewController::takesInput()
{
    return !isSliding() && !backView()->isVisible();
}

void QuestionViewController::nextQuestionAnimation()
{
    swipe(true);
}

void QuestionViewController::preQuestionAnimation()
{
    swipe(false);
}

void QuestionViewController::collectBtnAction()
{
    const QuestionPtr question = m_shown;
    if (!question || !canStep())
        return;
    ImageButton* button = collectBtn();
    button->setSelected(!button->isSelected());
    question->isCollect = button->isSelected();
    // The star shows what the bank holds: a refused write puts it back.
    if (const Result<> stored = model().collect(question); !stored) {
        question->isCollect = !question->isCollect;
        button->setSelected(question->isCollect);
        showAlert(QStringLiteral("提示"), stored.message());
    }
}

void QuestionViewController::recordBtnAction()
{
    const QuestionPtr question = m_shown;
    if (!question || !canStep() || !navigationController())
        return;
    auto* editor = new NoteBookViewController(model());
    editor->setTitle(QStringLiteral("我的笔记"));
    editor->setQuestion(question);
    editor->setNoteStr(deCode(question->questionText));
    if (const std::shared_ptr<UserStore> store = m_session->store())
        editor->setHistory(store->noteHistory(m_session->subject(), question->medicalId));
    navigationController()->pushViewController(editor, true);
}

void QuestionViewController::openAnswerCard()
{
    if (!canStep() || m_isSearch || m_mode != PracticeMode::ChapterPractice ||
        !navigationController())
        return;
    QuestionCardViewController::openChapter(navigationController(), m_session,
                                            model().categortID());
}

// The verdict's first lines come into view; the page moves no further than
// that, so the header stays in sight wherever the verdict fits beside it.
void QuestionViewController::sureAnswer(const QuestionPtr&, qreal height)
{
    // The blanks are read-only now: the keys go back to the page (→, C, Escape).
    takeKeyboard();
    constexpr int kVerdictLines = 80;
    ScrollView* area = scrollView();
    const QuestionBaseView* shown = currentQView();
    const int content = int(std::ceil(shown->viewHeight())) + PracticeHeader::height();
    area->setContentSize(QSize(shown->width(), content));
    const int verdictTop = content - int(std::ceil(height));
    const int wanted = verdictTop + kVerdictLines - area->height() + area->minimumOffset().y();
    const int target = std::clamp(std::max(wanted, area->contentOffset().y()),
                                  area->minimumOffset().y(), area->maximumOffset().y());
    if (target != area->contentOffset().y())
        area->setContentOffset(QPoint(area->contentOffset().x(), target), true);
}

void QuestionViewController::applyColours(bool night)
{
    const Palette& colours = night ? Theme::night() : Theme::day();
    const QColor& background = colours.groupedBackground;
    QPalette palette = view()->palette();
    palette.setColor(QPalette::Window, background);
    view()->setPalette(palette);
    scrollView()->setBackgroundColour(background);
    palette = btnView()->palette();
    palette.setColor(QPalette::Window, background);
    btnView()->setPalette(palette);
    header()->setTextColour(colours.questionText);
    if (NavigationController* navigation = navigationController())
        navigation->setBarTintColor(colours.questionBarTint);
    showStepImages(preBtn(), QStringLiteral("common_button_shang"));
    if (m_nextBtn && m_nextBtn->text().isEmpty())
        showStepImages(m_nextBtn, QStringLiteral("common_button_xia"));
}

void QuestionViewController::layOutViews()
{
    const QRect area = view()->rect();
    scrollView()->setGeometry(0, 0, area.width(), area.height() - kBarHeight);
    // A view keeps the height its question gave it; before any, 100 less than the screen.
    for (QuestionBaseView* each : questionViews()->all()) {
        const int height =
            each->viewHeight() > 0 ? int(std::ceil(each->viewHeight())) : area.height() - 100;
        each->setGeometry(0, PracticeHeader::height(), area.width(), height);
    }
    btnView()->setGeometry(0, area.height() - kBarHeight, area.width(), kBarHeight);
    btnView()->show();
    btnView()->raise();
}

void QuestionViewController::viewWillAppear()
{
    BaseViewController::viewWillAppear();
    applyColours(Theme::nightOn());
    nextBtn();
    preBtn()->setEnabled(m_mode != PracticeMode::MockExam);
    layOutViews();
    m_laidOut = true;
    if (QWidget* overlay = backView(); overlay->isVisible())
        overlay->raise(); // over the bottom bar too
    if (m_isSearch)
        refreshView();
    else if (m_getOver && !m_firstShown)
        showFirstQuestion(); // the list came before the view
}

void QuestionViewController::viewDidAppear()
{
    // While the overlay is up it holds the keyboard; the view takes it as the overlay goes.
    if (!backView()->isVisible())
        takeKeyboard();
}

void QuestionViewController::takeKeyboard()
{
    if (view()->isVisible())
        view()->setFocus(Qt::OtherFocusReason);
}

void QuestionViewController::viewWillDisappear()
{
    // A position is worth keeping only once this screen's run has shown a question.
    if (m_shown && ownsRun())
        model().saveStudyRecord();
    // Covered before its list came, the screen is left behind: it never
    // hands out a question from under another screen.
    if (!m_firstShown && !m_isSearch)
        m_gaveUpRun = true;
    // The bar goes back to the other screens' colour: the day blue, or by
    // night the same slate as here.
    applyColours(Theme::nightOn());
}
