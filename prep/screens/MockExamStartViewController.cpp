/*
 * Runs the 全真模考 start screen. open() either resumes the paper stored as under way or pushes a
 * fresh start screen, whose viewDidLoad builds the widgets and starts the first draw. Each draw,
 * and each fixed paper read, raises m_drawRun and works off the main thread; a reply is dropped
 * unless its run number is still the latest, so only the last request's paper reaches m_paper. The
 * first draw also brings back the bank's units and fixed papers, which are added to the page
 * before layOut places everything from the top down. start() stores the paper as under way in the
 * user store, then replaces this screen with the timed exam.
 */
#include "prep/screens/MockExamStartViewController.h"

#include "engine/ExamModel.h"
#include "platform/AlertView.h"
#include "platform/NavigationController.h"
#include "platform/TextStyle.h"
#include "platform/core/MainThread.h"
#include "prep/PaperMarking.h"
#include "prep/PrepClock.h"
#include "prep/screens/ChoiceButton.h"
#include "prep/screens/TimedExamViewController.h"
#include "records/DisplayGroups.h"
#include "shell/Theme.h"

#include <algorithm>

namespace {

// Parented to the page, which then owns it; tab focus only, so a click does not take the keyboard
// focus.
QPushButton* stepButton(const QString& title, QWidget* parent)
{
    auto* button = new QPushButton(title, parent);
    button->setFocusPolicy(Qt::TabFocus);
    // At the body size the full-width ＋ is a faint speck of antialiasing.
    TextStyles::apply(button, TextStyle::Title);
    return button;
}

} // namespace

// Only the session is kept here; the widgets are made in viewDidLoad, so every widget accessor
// returns null before then.
MockExamStartViewController::MockExamStartViewController(std::shared_ptr<Session> session,
                                                         QObject* parent)
    : BaseViewController(parent), m_session(std::move(session))
{
    setTitle(QStringLiteral("全真模考"));
}

void MockExamStartViewController::open(NavigationController* navigation,
                                       const std::shared_ptr<Session>& session)
{
    const QString subject = session->subject();
    const std::shared_ptr<UserStore> store = session->store();
    // With no user store there can be no paper under way, and the start screen opens instead.
    const std::optional<OpenPaper> underWay = store ? store->openPaper(subject) : std::nullopt;
    QList<QuestionPtr> paper;
    if (underWay)
        paper = DAO(session->databaseManager()).getQuestionBySearchResult(underWay->questionIds);
    // A paper whose questions the bank no longer holds all is dropped with
    // the next start, which replaces it.
    if (!underWay || paper.isEmpty() || paper.size() != underWay->questionIds.size()) {
        navigation->pushViewController(new MockExamStartViewController(session), true);
        return;
    }
    // Answers are restored by position, in the order start() stored the question ids; an answers
    // list shorter than the paper leaves the rest at its default value.
    for (qsizetype i = 0; i < paper.size(); ++i) {
        paper[i]->currentAnswer = underWay->answers.value(i);
        paper[i]->isShowAnswer = false;
    }
    numberDisplayGroups(paper);
    PaperMarking::Sitting sitting;
    sitting.subject = subject;
    sitting.unitId = underWay->unitId;
    sitting.unitName = underWay->unitName;
    sitting.timeLimit = underWay->timeLimit;
    sitting.passPercent = underWay->passPercent;
    sitting.paperId = underWay->paperId;
    sitting.paperName = underWay->paperName;
    sitting.passScore = underWay->passScore;
    sitting.flagged = underWay->flagged;
    // The timer is built from the stored start time, not from now, and the stored position reopens
    // the paper where it was left.
    navigation->pushViewController(
        new TimedExamViewController(session, paper,
                                    ExamTimer(underWay->started, underWay->timeLimit), sitting,
                                    underWay->position),
        true);
}

// Unlike open(), an empty subject counts as no paper under way.
bool MockExamStartViewController::paperUnderWay(Session& session)
{
    const std::shared_ptr<UserStore> store = session.store();
    const QString subject = session.subject();
    return store && !subject.isEmpty() && store->openPaper(subject).has_value();
}

void MockExamStartViewController::viewDidLoad()
{
    m_subject = m_session->subject();
    m_store = m_session->store();
    // Without a store the settings keep their defaults and are never saved.
    if (m_store)
        m_settings = m_store->examRoomSettings(m_subject);
    QWidget* page = scrollView()->contentView();
    m_summary = TextStyles::label(page, {}, TextStyle::Body, TextWeight::Bold);
    m_summary->setObjectName(QStringLiteral("paperSummary"));
    m_summary->setWordWrap(true);
    m_source = TextStyles::label(page, {}, TextStyle::Subhead);
    m_source->setWordWrap(true);
    // The list is owned by this controller; a press on one of its papers reaches paperChosen,
    // which reads a fixed paper or draws again.
    m_fixedPapers = new FixedPaperList(page, this);
    connect(m_fixedPapers, &FixedPaperList::chosenChanged, this,
            &MockExamStartViewController::paperChosen);

    // The steppers set the time of a full paper; a smaller paper gets its share.
    m_minutesTitle = TextStyles::label(page, {}, TextStyle::Row);
    m_minutesTitle->setText(QStringLiteral("整卷时长"));
    m_fewerMinutes = stepButton(QStringLiteral("－"), page);
    m_minutes = TextStyles::label(page, {}, TextStyle::Row);
    m_minutes->setAlignment(Qt::AlignCenter);
    m_moreMinutes = stepButton(QStringLiteral("＋"), page);
    m_passTitle = TextStyles::label(page, {}, TextStyle::Row);
    m_passTitle->setText(QStringLiteral("及格线"));
    m_lowerPass = stepButton(QStringLiteral("－"), page);
    m_passPercent = TextStyles::label(page, {}, TextStyle::Row);
    m_passPercent->setAlignment(Qt::AlignCenter);
    m_higherPass = stepButton(QStringLiteral("＋"), page);
    // Each press moves one step and goes through changeSettings, which clamps and saves; for
    // example 90 minutes less kMinuteStep gives 80.
    connect(m_fewerMinutes, &QPushButton::clicked, this,
            [this] { changeSettings(m_settings.minutes - kMinuteStep, m_settings.passPercent); });
    connect(m_moreMinutes, &QPushButton::clicked, this,
            [this] { changeSettings(m_settings.minutes + kMinuteStep, m_settings.passPercent); });
    connect(m_lowerPass, &QPushButton::clicked, this,
            [this] { changeSettings(m_settings.minutes, m_settings.passPercent - kPercentStep); });
    connect(m_higherPass, &QPushButton::clicked, this,
            [this] { changeSettings(m_settings.minutes, m_settings.passPercent + kPercentStep); });

    m_start = new QPushButton(QStringLiteral("开始考试"), page);

    m_start->setFocusPolicy(Qt::TabFocus);
    m_start->setObjectName(QStringLiteral("startExamButton"));
    TextStyles::apply(m_start, TextStyle::Headline);
    connect(m_start, &QPushButton::clicked, this, &MockExamStartViewController::start);
    // Laid out before the first draw, so the page has its geometry while the busy overlay shows;
    // this drawPaper call is run 1, the one that also reads units and fixed papers.
    layOut();
    drawPaper();
}

void MockExamStartViewController::viewWillAppear()
{
    // Styling is redone on each appearance, so a theme changed while away shows on return.
    BaseViewController::viewWillAppear();
    const Palette& colours = Theme::current();
    Theme::paintScreen(this, colours);
    Theme::setTextColour(m_source, colours.secondaryText);
    // The disabled colour matters: 开始考试 stays disabled while a paper is being drawn or read and
    // when it has no questions.
    m_start->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 6px; }"
                       "QPushButton:disabled { background: %3; }")
            .arg(Theme::css(colours.action), Theme::css(colours.buttonTitle),
                 Theme::css(colours.actionDisabled)));
    styleUnitButtons();
    m_fixedPapers->restyle();
}

void MockExamStartViewController::viewWillDisappear()
{
    BaseViewController::viewWillDisappear();
    Theme::restoreBar(this);
}

QList<QPushButton*> MockExamStartViewController::unitButtons() const
{
    QList<QPushButton*> buttons;
    // A QPointer whose button is gone converts to a null entry.
    for (const QPointer<QPushButton>& button : m_unitButtons)
        buttons.append(button);
    return buttons;
}

// The unit choice on top, then the paper's summary and settings.
void MockExamStartViewController::layOut()
{
    // Worked example with two units: the heading sits at 20, the buttons at 50 and 96, and the
    // fixed paper list starts at 152.
    int top = 20;
    if (m_unitTitle) {
        m_unitTitle->setGeometry(15, top, 290, 24);
        top += 30;
        for (QPushButton* button : unitButtons()) {
            button->setGeometry(15, top, 290, 40);
            top += 46;
        }
        top += 10;
    }
    top = m_fixedPapers->layOut(top);
    m_summary->setGeometry(10, top, 300, 50);
    m_source->setGeometry(15, top + 52, 290, 40);
    // A fixed paper has no steppers: 开始考试 follows its summary.
    const int minutesRow = top + 110;
    // The steppers keep their geometry even when hidden; only the start button moves.
    const bool steppers = !m_fixedPapers->chosenPaper();
    m_minutesTitle->setGeometry(15, minutesRow, 100, 36);
    m_fewerMinutes->setGeometry(150, minutesRow, 40, 36);
    m_minutes->setGeometry(195, minutesRow, 70, 36);
    m_moreMinutes->setGeometry(265, minutesRow, 40, 36);
    const int passRow = minutesRow + 50;
    m_passTitle->setGeometry(15, passRow, 100, 36);
    m_lowerPass->setGeometry(150, passRow, 40, 36);
    m_passPercent->setGeometry(195, passRow, 70, 36);
    m_higherPass->setGeometry(265, passRow, 40, 36);
    // With steppers the button sits at top + 230; without them it takes the minutes row, over the
    // hidden steppers.
    m_start->setGeometry(15, steppers ? passRow + 70 : minutesRow, 290, 48);
    // The scrollable height ends 20 below the start button.
    scrollView()->setContentSize(QSize(320, m_start->geometry().bottom() + 20));
}

// Reached only from the first draw's reply, and only when the bank has more than one unit.
void MockExamStartViewController::showUnits(const QList<MockPaper::Unit>& units)
{
    m_units = units;
    QWidget* page = scrollView()->contentView();
    m_unitTitle = TextStyles::label(page, {}, TextStyle::Row);
    m_unitTitle->setText(QStringLiteral("考试科目"));
    m_unitTitle->show();
    for (int i = 0; i < units.size(); ++i) {
        auto* button = new QPushButton(units[i].name, page);
        button->setFocusPolicy(Qt::TabFocus);
        TextStyles::apply(button, TextStyle::Row);
        // Each button captures its own index, which is also its position in m_units.
        connect(button, &QPushButton::clicked, this, [this, i] { chooseUnit(i); });
        button->show();
        m_unitButtons.append(button);
    }
    styleUnitButtons();
    layOut();
}

void MockExamStartViewController::chooseUnit(int index)
{
    // Pressing the unit already chosen does nothing, unless a fixed paper is chosen; then it
    // returns to that unit's drawn paper.
    if (index == m_chosenUnit && !m_fixedPapers->chosenPaper())
        return;
    m_chosenUnit = index;
    // The drawn paper is chosen before drawing, so chosenPaper() is null for the layout and
    // summary that follow.
    m_fixedPapers->choose(FixedPaperList::kDrawn);
    styleUnitButtons();
    drawPaper();
}

void MockExamStartViewController::styleUnitButtons()
{
    const Palette& colours = Theme::current();
    for (int i = 0; i < m_unitButtons.size(); ++i)
        ChoiceButton::show(m_unitButtons[i], i == m_chosenUnit && !m_fixedPapers->chosenPaper(),
                           colours);
}

namespace {

// The worker's result, passed by value to the main thread in one piece.
struct DrawnPaper {
    QList<MockPaper::Unit> units; // read with the first draw only
    QList<QuestionPtr> paper;
    MockPaper::Unit unit;
    bool fromSaved = false; // made by the user's exam settings, not the default
    bool noChapterChosen = false;
    QList<FixedPaper> fixedPapers;     // read with the first draw only
    QList<MockPaper::Unit> paperUnits; // the units they are listed under
};

QString sourceText(const DrawnPaper& drawn)
{
    // A paper made by the saved settings is described as such, whatever its unit.
    if (drawn.fromSaved)
        return QStringLiteral("试卷按你的考试设置组成");
    // An empty unit id is the whole bank, giving for example 默认试卷：全部章节，各题型按题库比例.
    const QString paper = drawn.unit.id.isEmpty()
                              ? QStringLiteral("全部章节，各题型按题库比例")
                              : QStringLiteral("%1，各题型按本科目比例").arg(drawn.unit.name);
    return drawn.noChapterChosen
               ? QStringLiteral("你的考试设置没有选择章节，本卷按默认试卷组成：%1").arg(paper)
               : QStringLiteral("默认试卷：%1").arg(paper);
}

} // namespace

// The draw reads the bank at random and may take a while on a large bank:
// it runs on a thread of its own, under the busy overlay. The first draw also
// reads the bank's units and draws from the first; a bank of one unit draws
// from the whole bank, and the saved exam settings draw from their chapters.
void MockExamStartViewController::drawPaper()
{
    // Only the first request of the screen's life has run 1, so units and fixed papers are read
    // once.
    const int run = ++m_drawRun;
    m_paper.clear();
    m_start->setEnabled(false);
    m_summary->setText(QStringLiteral("正在组卷…"));
    showProgress();
    const MockPaper::SavedSettings saved = MockPaper::savedSettings(m_session->dbModel());
    const bool firstDraw = run == 1;
    // Before the units are known, or when there are none, value() gives a default Unit.
    const MockPaper::Unit chosen = m_units.value(m_chosenUnit);
    // The worker draws from the bank that the home screen opened before this
    // screen came up; the session goes back to the main thread with the paper.
    runThenOnMainThread(
        this,
        [saved, firstDraw, chosen, manager = &m_session->databaseManager()] {
            DAO dao(*manager);
            DrawnPaper drawn;
            MockPaper::Unit unit = chosen;
            // Units are offered only when the saved settings do not make the paper themselves.
            if (firstDraw && !MockPaper::makesPaper(saved)) {
                drawn.units = MockPaper::units(dao.chapterOutline());
                // With one unit or none the list is cleared, so no unit choice appears and the
                // draw keeps the default unit.
                if (drawn.units.size() > 1)
                    unit = drawn.units.first();
                else
                    drawn.units.clear();
            }
            // Fixed papers are read on the first draw whether or not the saved settings make the
            // paper.
            if (firstDraw) {
                drawn.fixedPapers = dao.fixedPapers();
                if (!drawn.fixedPapers.isEmpty())
                    drawn.paperUnits = MockPaper::units(dao.chapterOutline());
            }
            // settingsFor decides between the saved settings and a unit's default; the unit it
            // settles on becomes m_drawnUnit.
            const MockPaper::Settings settings = MockPaper::settingsFor(saved, dao, unit);
            drawn.paper = MockPaper::draw(dao, settings);
            drawn.unit = settings.unit;
            drawn.fromSaved = settings.saved;
            drawn.noChapterChosen = settings.noChapterChosen;
            return drawn;
        },
        [this, run, session = m_session](DrawnPaper drawn) {
            // A unit chosen meanwhile started a later draw, whose paper counts.
            if (run != m_drawRun)
                return;
            // Only the first draw can bring units or fixed papers back, so these widgets are added
            // once.
            if (!drawn.units.isEmpty())
                showUnits(drawn.units);
            if (!drawn.fixedPapers.isEmpty()) {
                m_fixedPapers->show(drawn.fixedPapers, drawn.paperUnits);
                layOut();
            }
            m_source->setText(sourceText(drawn));
            m_paper = std::move(drawn.paper);
            m_drawnUnit = std::move(drawn.unit);
            hideProgress();
            showSummary();
        });
}

void MockExamStartViewController::changeSettings(int minutes, int passPercent)
{
    // A step past a bound leaves the value at the bound, so further presses change nothing.
    m_settings.minutes =
        std::clamp(minutes, ExamRoomSettings::kLeastMinutes, ExamRoomSettings::kMostMinutes);
    m_settings.passPercent = std::clamp(passPercent, ExamRoomSettings::kLeastPassPercent,
                                        ExamRoomSettings::kMostPassPercent);
    if (m_store) {
        // A failed save is reported, but the new values stay in force for this screen.
        if (const Result<> saved = m_store->setExamRoomSettings(m_subject, m_settings); !saved)
            AlertView::showNotice(saved.message(), view()->window());
    }
    showSummary();
}

void MockExamStartViewController::showSummary()
{
    const int questions = int(m_paper.size());
    const bool fixed = m_fixedPapers->chosenPaper();
    // No questions give one of three messages: the fixed paper holds none, the whole bank holds
    // none, or the chosen unit holds none.
    m_summary->setText(
        questions > 0 ? PaperMarking::summary(questions, paperMinutes(), questions, paperPassLine())
        : fixed       ? QStringLiteral("这份试卷里没有可以作答的客观题")
        : m_drawnUnit.id.isEmpty() ? QStringLiteral("题库中没有可以组卷的客观题")
                                   : QStringLiteral("本科目没有可以组卷的客观题"));
    // showSteppers lays the page out again, moving 开始考试 as the steppers show or hide.
    showSteppers(!fixed);
    m_minutes->setText(QStringLiteral("%1分钟").arg(m_settings.minutes));
    m_passPercent->setText(QStringLiteral("%1%").arg(m_settings.passPercent));
    m_start->setEnabled(questions > 0);
}

void MockExamStartViewController::start()
{
    NavigationController* navigation = navigationController();
    // No navigation, or no questions, and a press does nothing.
    if (!navigation || m_paper.isEmpty())
        return;
    PaperMarking::Sitting sitting;
    sitting.subject = m_subject;
    sitting.unitId = m_drawnUnit.id;
    sitting.unitName = m_drawnUnit.name;
    // Seconds are stored: a 90 minute paper gets 5400.
    sitting.timeLimit = paperMinutes() * 60;
    sitting.passPercent = m_settings.passPercent;
    // A fixed paper takes its own unit, id, name and pass score; a drawn paper leaves these at
    // their defaults.
    if (const FixedPaper* fixed = m_fixedPapers->chosenPaper()) {
        sitting.unitId = fixed->unitId;
        sitting.unitName = m_fixedPapers->unitName(*fixed);
        sitting.paperId = fixed->id;
        sitting.paperName = fixed->name;
        sitting.passScore = paperPassLine();
    }
    const QDateTime started = PrepClock::now();
    // Starts as a failure, so a missing store still warns that the paper cannot be resumed.
    Result<> kept = Failure{QStringLiteral("学习记录无法打开：离开考场后将无法继续这份试卷")};
    if (m_store) {
        OpenPaper underWay;
        underWay.subject = m_subject;
        underWay.unitId = sitting.unitId;
        underWay.unitName = sitting.unitName;
        underWay.started = started;
        underWay.timeLimit = sitting.timeLimit;
        underWay.passPercent = sitting.passPercent;
        underWay.paperId = sitting.paperId;
        underWay.paperName = sitting.paperName;
        underWay.passScore = sitting.passScore;
        // The ids go in paper order with no answers yet, the order open() later restores answers
        // by.
        for (const QuestionPtr& question : std::as_const(m_paper)) {
            underWay.questionIds.append(question->medicalId);
            underWay.answers.append(std::nullopt);
        }
        kept = m_store->startPaper(underWay);
    }
    auto* exam = new TimedExamViewController(m_session, m_paper,
                                             ExamTimer(started, sitting.timeLimit), sitting);
    // Taken while this screen's view is still in the window, before the pop takes it away.
    QWidget* window = view()->window();
    // The start screen gives way to the paper: leaving the paper returns to the 备考 page.
    navigation->popViewController();
    navigation->pushViewController(exam, true);
    // The paper can still be sat and handed in; only resuming it later is lost.
    if (!kept)
        AlertView::showNotice(kept.message(), window);
}
