/*
 * Runs a timed mock exam over a fixed list of questions. viewDidLoad builds the bar buttons, the
 * header, the question views and the bottom bar, then starts the one-second ticker. viewWillAppear
 * sizes the middle area and shows the current question. Answers reach the open paper through
 * persistAnswers, which is called on answer changes, page turns, ticks, opening the card, leaving
 * and handing in. tick drives the countdown and hands the paper in at zero. handIn marks the
 * paper, stores it and swaps this screen for the report. Every write's result goes through
 * noteSaved.
 */
#include "prep/screens/TimedExamViewController.h"

#include "engine/ExamModel.h"
#include "platform/AlertView.h"
#include "platform/NavigationController.h"
#include "platform/TextStyle.h"
#include "prep/PrepClock.h"
#include "prep/screens/PaperReportViewController.h"
#include "presentation/ChoiceView.h"
#include "presentation/NormalSelectView.h"
#include "presentation/QuestionBaseView.h"
#include "shell/Theme.h"

#include <cmath>

namespace {

// The header above and the button bar below frame the scroll area. For example, a view 480 high
// leaves 380 for the question.
constexpr int kHeaderHeight = 40;
constexpr int kBarHeight = 60;

} // namespace

const QString TimedExamViewController::kLeaveMessage =
    QStringLiteral("考试进行中，确定离开吗？计时不会暂停");

// The initialisers depend on the order the members are declared in. m_paper comes before m_index,
// and m_session before m_store and m_writer. For example, position 12 on a ten-question paper
// clamps to 9, -3 clamps to 0, and an empty paper gives 0. m_lastRemaining starts at the full
// limit so the first tick compares against the whole time.
TimedExamViewController::TimedExamViewController(std::shared_ptr<Session> session,
                                                 QList<QuestionPtr> paper, ExamTimer timer,
                                                 PaperMarking::Sitting sitting, int position,
                                                 QObject* parent)
    : BaseViewController(parent), m_paper(std::move(paper)), m_timer(std::move(timer)),
      m_sitting(std::move(sitting)),
      m_index(int(std::clamp<qsizetype>(position, 0, std::max<qsizetype>(m_paper.size() - 1, 0)))),
      m_lastRemaining(m_timer.limit()), m_session(std::move(session)), m_store(m_session->store()),
      m_writer(m_store, m_sitting.subject)
{
    for (qsizetype i = 0; i < m_paper.size(); ++i) {
        const QuestionPtr& question = m_paper.at(i);
        // Starts from the answers the questions already hold, so a resumed paper does not write
        // them again.
        m_persisted.append(question->currentAnswer);
        m_writing.append(false);
        // Numbered through the paper, as the header counts them.
        question->smallIndex = int(i) + 1;
    }
    // Sized to the paper so toggleFlag and show can index it by position.
    m_sitting.flagged.resize(m_paper.size());
    setTitle(QStringLiteral("全真模考"));
    setShowBackBtn(false);
    setExtendsUnderBars(false); // the header with the countdown sits just below the bar
    setAutomaticallyAdjustsScrollViewInsets(false);
    m_ticker.setInterval(kTickMs);
    connect(&m_ticker, &QTimer::timeout, this, &TimedExamViewController::tick);
}

void TimedExamViewController::viewDidLoad()
{
    m_leave = makeBarButton(QStringLiteral("back.png"), QStringLiteral("leaveButton"), view());
    m_leave->setAccessibleName(QStringLiteral("离开考场"));
    connect(m_leave, &QPushButton::clicked, this, &TimedExamViewController::askLeave);
    setLeftBarItem(m_leave);
    setHidesBackButton(true);
    m_handIn = new QPushButton(QStringLiteral("交卷"), view());
    m_handIn->setFocusPolicy(Qt::TabFocus);
    m_handIn->setObjectName(QStringLiteral("handInButton"));
    m_handIn->setGeometry(0, 0, 60, 38);
    m_handIn->setFlat(true);
    TextStyles::apply(m_handIn, TextStyle::Callout);
    // Uses the day palette's bar title colour whatever the night setting.
    m_handIn->setStyleSheet(
        QStringLiteral("color: %1; border: none;").arg(Theme::css(Theme::day().barTitle)));
    connect(m_handIn, &QPushButton::clicked, this, &TimedExamViewController::askHandIn);
    setRightBarItem(m_handIn);

    QWidget* header = new QWidget(view());
    header->setGeometry(0, 0, 320, kHeaderHeight);
    m_number = new QLabel(header);
    m_number->setGeometry(10, 0, 160, kHeaderHeight);
    m_flag = new QPushButton(QStringLiteral("标记"), header);
    m_flag->setObjectName(QStringLiteral("flagButton"));
    m_flag->setFocusPolicy(Qt::TabFocus);
    m_flag->setCheckable(true);
    m_flag->setGeometry(172, 6, 64, 28);
    connect(m_flag, &QPushButton::clicked, this, &TimedExamViewController::toggleFlag);
    m_countdown = new QLabel(header);
    m_countdown->setObjectName(QStringLiteral("countdownLabel"));
    m_countdown->setGeometry(240, 0, 70, kHeaderHeight);
    m_countdown->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    TextStyles::apply(m_countdown, TextStyle::Headline, TextWeight::Bold);

    // Each answer goes to the store as it is chosen.
    m_views = std::make_unique<QuestionViews>(scrollView()->contentView());
    // An answer change that does not come through this signal is still picked up by the next tick,
    // page turn or hand-in, since persistAnswers compares every question.
    connect(m_views->choices()->choiceView(), &ChoiceView::answerChanged, this,
            &TimedExamViewController::persistAnswers);
    m_bar = new QWidget(view());
    m_bar->setObjectName(QStringLiteral("examButtons"));
    m_pre = new QPushButton(QStringLiteral("上一题"), m_bar);
    m_pre->setFocusPolicy(Qt::TabFocus);
    m_pre->setGeometry(10, 8, 95, 44);
    m_card = new QPushButton(QStringLiteral("答题卡"), m_bar);
    m_card->setFocusPolicy(Qt::TabFocus);
    m_card->setGeometry(113, 8, 94, 44);
    connect(m_card, &QPushButton::clicked, this, &TimedExamViewController::openAnswerCard);
    m_next = new QPushButton(QStringLiteral("下一题"), m_bar);
    m_next->setFocusPolicy(Qt::TabFocus);
    m_next->setGeometry(215, 8, 95, 44);
    connect(m_pre, &QPushButton::clicked, this, [this] { turnPage(false); });
    connect(m_next, &QPushButton::clicked, this, [this] { turnPage(true); });
    view()->setFocusPolicy(Qt::ClickFocus); // a tap beside the buttons gives the keys back
    view()->installEventFilter(new PracticeKeys(this, this));
    // The ticker starts at load. viewWillAppear also ticks once so the countdown shows at once.
    m_ticker.start();
}

// Laid out once the view has its size below the bar.
void TimedExamViewController::viewWillAppear()
{
    BaseViewController::viewWillAppear();
    const QRect area = view()->rect();
    const int middle = area.height() - kHeaderHeight - kBarHeight;
    scrollView()->setGeometry(0, kHeaderHeight, area.width(), middle);
    for (QuestionBaseView* each : m_views->all())
        each->setGeometry(0, 0, area.width(), middle);
    m_bar->setGeometry(0, area.height() - kBarHeight, area.width(), kBarHeight);
    // Uses night colours when the theme's night setting is on.
    applyColours(Theme::nightOn());
    // m_index is unchanged here, so show writes no new position.
    show(m_index);
    // Also hands in a paper whose time ran out while the screen was away.
    tick();
}

void TimedExamViewController::viewDidAppear()
{
    BaseViewController::viewDidAppear();
    view()->setFocus(Qt::OtherFocusReason);
}

void TimedExamViewController::viewWillDisappear()
{
    Theme::restoreBar(this);
}

// The practice screen's night colours: dark page and bar, light text.
void TimedExamViewController::applyColours(bool night)
{
    const Palette& colours = night ? Theme::night() : Theme::day();
    const QColor& background = colours.groupedBackground;
    for (QWidget* area : {view(), static_cast<QWidget*>(m_bar)}) {
        QPalette palette = area->palette();
        palette.setColor(QPalette::Window, background);
        area->setPalette(palette);
        area->setAutoFillBackground(true);
    }
    scrollView()->setBackgroundColour(background);
    m_number->setStyleSheet(Theme::textStyle(colours.questionText));
    if (NavigationController* navigation = navigationController())
        navigation->setBarTintColor(colours.questionBarTint);
}

int TimedExamViewController::unanswered() const
{
    return int(std::count_if(m_paper.cbegin(), m_paper.cend(), [](const QuestionPtr& question) {
        return !PaperMarking::answered(*question);
    }));
}

bool TimedExamViewController::takesInput()
{
    return !m_answerCard && !backView()->isVisible();
}

void TimedExamViewController::leavePage()
{
    // Closing goes through the card's own close button, so the card runs its usual closing path.
    if (m_answerCard)
        m_answerCard->closeButton()->click();
    else
        askLeave();
}

// Past the last question the next page is the hand-in.
void TimedExamViewController::turnPage(bool forward)
{
    // Going back on the first question calls show(-1), which returns at once. Going forward on the
    // last question asks to hand in; for example, on ten questions that is at index 9.
    if (!forward)
        show(m_index - 1);
    else if (m_index + 1 < m_paper.size())
        show(m_index + 1);
    else
        askHandIn();
}

// The card covers the question and its buttons; the header's countdown stays in view.
void TimedExamViewController::openAnswerCard()
{
    // Only one card at a time.
    if (m_answerCard)
        return;
    // Writes any pending answers before the card covers the question.
    persistAnswers();
    m_answerCard = new ExamAnswerCard(
        view(), QRect(0, kHeaderHeight, view()->width(), view()->height() - kHeaderHeight), m_paper,
        m_index, m_sitting.flagged);
    // Choosing a number on the card shows that question.
    connect(m_answerCard, &ExamAnswerCard::chosen, this, &TimedExamViewController::show);
}

void TimedExamViewController::persistAnswers()
{
    if (!m_store)
        return;
    // Only answers that differ from the last stored value and are not already on their way are
    // sent. For example, question 3 goes from A to B and B is sent. If it changes to C before the
    // reply, it is skipped for now. Once B is stored, C no longer matches m_persisted and goes out
    // on the next call.
    QList<std::pair<int, std::optional<QString>>> changed;
    for (qsizetype i = 0; i < m_paper.size(); ++i) {
        if (!m_writing.at(i) && m_paper.at(i)->currentAnswer != m_persisted.at(i)) {
            changed.append({int(i), m_paper.at(i)->currentAnswer});
            m_writing[i] = true;
        }
    }
    if (changed.isEmpty())
        return;
    // A write that fails is tried again at the next change or tick.
    m_writer.saveAnswers(changed, this, [this, changed](const Result<>& saved) {
        // If the write fails, m_persisted keeps the old answer, so the difference stays and is
        // sent again.
        for (const auto& [position, answer] : changed) {
            m_writing[position] = false;
            if (saved)
                m_persisted[position] = answer;
        }
        noteSaved(saved);
    });
}

void TimedExamViewController::noteSaved(const Result<>& saved)
{
    // For example, the results fail, fail, succeed, fail give a notice on the first and the
    // fourth.
    if (!saved && !m_savingFails)
        AlertView::showNotice(saved.message(), view()->window());
    m_savingFails = !saved;
}

void TimedExamViewController::toggleFlag()
{
    // Flips the stored flag. The button and its text follow, and the change is written only when
    // there is a store.
    const bool flagged = !m_sitting.flagged.value(m_index);
    m_sitting.flagged[m_index] = flagged;
    m_flag->setChecked(flagged);
    m_flag->setText(flagged ? QStringLiteral("已标记") : QStringLiteral("标记"));
    if (m_store)
        m_writer.saveFlag(m_index, flagged, this,
                          [this](const Result<>& saved) { noteSaved(saved); });
}

void TimedExamViewController::show(int index)
{
    // Out-of-range indexes, such as -1 from turnPage, are ignored.
    if (index < 0 || index >= m_paper.size())
        return;
    // Flushes answers before the view switches to another question.
    persistAnswers();
    // The position is written only when it changes, so re-showing the same question costs no
    // write.
    if (index != m_index && m_store)
        m_writer.savePosition(index, this, [this](const Result<>& saved) { noteSaved(saved); });
    m_index = index;
    const bool flagged = m_sitting.flagged.value(index);
    m_flag->setChecked(flagged);
    m_flag->setText(flagged ? QStringLiteral("已标记") : QStringLiteral("标记"));
    const QuestionPtr& question = m_paper.at(index);
    m_number->setText(QStringLiteral("第%1题 / 共%2题  %3")
                          .arg(index + 1)
                          .arg(m_paper.size())
                          .arg(question->queTypeName));
    // The view and its answer rule are the practice screen's for the question's type.
    if (QuestionBaseView* shown = m_views->viewFor(*question)) {
        shown->resetUIFrame(question);
        // No verdict before the hand-in: the view's confirm button stays away.
        shown->okBtn()->hide();
        // The scroll height is the view height rounded up to whole pixels.
        scrollView()->setContentSize(QSize(shown->width(), int(std::ceil(shown->viewHeight()))));
        // Each new question starts scrolled to the top.
        scrollView()->setContentOffset(scrollView()->minimumOffset());
    }
    m_pre->setEnabled(index > 0);
    // On the last question the next button reads 交卷, and turnPage asks to hand in.
    m_next->setText(index + 1 < m_paper.size() ? QStringLiteral("下一题") : QStringLiteral("交卷"));
}

void TimedExamViewController::tick()
{
    persistAnswers();
    // Remaining time comes from the wall clock, so it keeps falling while the screen is away.
    const int remaining = m_timer.remaining(PrepClock::now());
    m_countdown->setText(ExamTimer::text(remaining));
    const Palette& colours = Theme::current();
    m_countdown->setStyleSheet(
        Theme::textStyle(ExamTimer::urgent(remaining) ? colours.alertText : colours.questionText));
    // Compares the previous and current remaining time to see whether a notice point was crossed.
    // m_lastRemaining is updated before the zero check.
    const std::optional<int> notice = ExamTimer::noticePassed(m_lastRemaining, remaining);
    m_lastRemaining = remaining;
    // At zero the paper is handed in and no time notice is shown.
    if (remaining == 0) {
        handIn();
        return;
    }
    if (notice) {
        // Any notice still open is dismissed through its only button, so at most one is up at a
        // time.
        if (m_timeNotice)
            m_timeNotice->button(0)->click();
        m_timeNotice =
            new AlertView(QStringLiteral("提示"), QStringLiteral("距交卷还有%1分钟").arg(*notice),
                          {QStringLiteral("好的")});
        m_timeNotice->show(view()->window());
    }
}

// Handing in always asks, and 继续答题 is both the default and the cancel
// button: no stray Enter, Space or Escape hands a paper in.
void TimedExamViewController::askHandIn()
{
    // For example, three blanks ask "还有3题未答，确定交卷吗？", and no blanks give the plain question.
    const int left = unanswered();
    const QString question = left > 0 ? QStringLiteral("还有%1题未答，确定交卷吗？").arg(left)
                                      : QStringLiteral("确定交卷吗？");
    auto* alert = new AlertView(QStringLiteral("提示"), question,
                                {QStringLiteral("继续答题"), QStringLiteral("交卷")});
    alert->setDefaultButton(0);
    alert->setCancelButton(0);
    // The QPointer keeps the answer from reaching a screen that has already gone.
    alert->onClicked([self = QPointer<TimedExamViewController>(this)](int index) {
        if (self && index == 1)
            self->handIn();
    });
    alert->show(view()->window());
}

void TimedExamViewController::askLeave()
{
    // Flushes answers before the question is asked, so leaving loses none of them.
    persistAnswers();
    auto* alert = new AlertView(QStringLiteral("提示"), kLeaveMessage,
                                {QStringLiteral("取消"), QStringLiteral("离开")});
    alert->onClicked([self = QPointer<TimedExamViewController>(this)](int index) {
        // Only 离开 at index 1 pops the screen. Cancel and dismissal do nothing.
        if (self && index == 1 && self->navigationController())
            self->navigationController()->popViewController(true);
    });
    alert->show(view()->window());
}

void TimedExamViewController::handIn()
{
    // Both the zero tick and the confirm dialog reach this method. It goes on only when takeHandIn
    // returns true.
    if (!m_timer.takeHandIn())
        return;
    m_ticker.stop();
    m_handIn->setEnabled(false);
    // The notice of the time left has no more to say once the paper is in.
    if (m_timeNotice)
        m_timeNotice->button(0)->click();
    persistAnswers();
    // Blocks until every queued write is done, so marking reads a paper with all writes finished.
    m_writer.waitForDone();
    showProgress();
    PaperMarking::Sitting sitting = m_sitting;
    // A paper whose time ran out while it was away was handed in when it ran out.
    sitting.handedIn = std::min(PrepClock::now(), m_timer.started().addSecs(m_timer.limit()));
    // The time used is measured at the handed-in time set above, not at now. For example, a
    // 7200-second paper started at 9:00 and handed in at 11:30 is dated 11:00.
    sitting.timeUsed = m_timer.used(sitting.handedIn);
    // A question left blank counts wrong on the paper but is no mistake to
    // review: the bank keeps what it held for it.
    sitting.unanswered = DAO::Unanswered::Leave;
    PaperMarking::handIn(m_paper, sitting, m_session->handInWriter(), m_store, this,
                         [this](const PaperRecord& record, const Result<>& stored) {
                             hideProgress();
                             // The paper and its answers go to the other devices.
                             m_session->syncController().syncNow();
                             NavigationController* navigation = navigationController();
                             if (!navigation)
                                 return;
                             // The window is read before the pop, which takes this screen off the
                             // stack.
                             QWidget* window = view()->window();
                             auto* report =
                                 new PaperReportViewController(m_session, record, m_paper);
                             // Pop, then push, so the report takes this exam's place rather than
                             // sitting on top of it.
                             navigation->popViewController();
                             navigation->pushViewController(report, true);
                             // A storing failure is told over the report, which still shows the
                             // marked paper.
                             if (!stored)
                                 AlertView::showNotice(stored.message(), window);
                         });
}
