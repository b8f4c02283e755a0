/*
 * Builds the 备考 page from widgets at fixed positions, then fills them from the session's store
 * each time reload() runs. reload() reads the subject and the store and empties the page when
 * either is missing. Otherwise it shows the exam date and countdown, names any paper under way on
 * the 全真模考 button, and fills the last papers, the trend chart and the per-unit scores. The review
 * and mastered counts are read on a worker by showDueCount(), and m_countRun numbers each request
 * so only the newest result reaches the rows. A date chosen in the picker goes through
 * storeExamDate(), which saves it, reloads and emits examDateChanged().
 */
#include "prep/screens/PrepPage.h"

#include "platform/AlertView.h"
#include "platform/Background.h"
#include "platform/TextStyle.h"
#include "platform/core/MainThread.h"
#include "prep/AnswerRecorder.h"
#include "prep/ExamCountdown.h"
#include "prep/ExamTimer.h"
#include "prep/PrepClock.h"
#include "prep/ReviewSchedule.h"
#include "prep/screens/ExamDatePicker.h"
#include "shell/Theme.h"

#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace {

// The filled look of the main action button; applyColours() appends a disabled background to it
// for 全真模考.
QString buttonStyle(const Palette& colours)
{
    return QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 6px; }"
                          "QPushButton:pressed { background: %3; }")
        .arg(Theme::css(colours.action), Theme::css(colours.buttonTitle),
             Theme::css(colours.actionHeld));
}

// Flat, left-aligned rows on the card background that darken while pressed; used as is for the
// paper rows and as the base of quietRowStyle().
QString rowStyle(const Palette& colours)
{
    return QStringLiteral("QPushButton { background: %1; color: %2; border: none;"
                          " text-align: left; padding-left: 10px; }"
                          "QPushButton:pressed { background: %3; }")
        .arg(colours.background.name(), colours.bodyText.name(), colours.pressedBackground.name());
}

// A row that says something while disabled, in the quiet colour.
QString quietRowStyle(const Palette& colours)
{
    // Appending keeps every rowStyle() rule and adds only the disabled text colour, so a disabled
    // review, report or mastered row still reads as text.
    return rowStyle(colours) +
           QStringLiteral("QPushButton:disabled { color: %1; }").arg(colours.secondaryText.name());
}

// Whole minutes as "150分钟", else to the second: "3分32秒".
QString timeTaken(int seconds)
{
    // Example: 3720 seconds divides evenly into minutes and gives 62分钟; 212 seconds gives 3分32秒.
    if (seconds % 60 == 0)
        return QStringLiteral("%1分钟").arg(seconds / 60);
    return QStringLiteral("%1分%2秒").arg(seconds / 60).arg(seconds % 60);
}

int percentOf(const PaperRecord& paper)
{
    // Rounded to the nearest whole percent; a paper without a positive full score counts as 0
    // instead of dividing by zero. Example: 78 of 120 gives 65.
    return paper.fullScore > 0 ? int(std::lround(100.0 * paper.score / paper.fullScore)) : 0;
}

// "12月13日 09:30　78/100分　及格　用时62分钟"; a fixed paper is named in
// place of the time taken: "12月13日 09:30　78/100分　及格　2023年真题".
QString paperLine(const PaperRecord& paper)
{
    // The time of handing in is shown in the device's local time zone.
    const QDateTime local = paper.handedIn.toLocalTime();
    return QStringLiteral("%1　%2/%3分　%4　%5")
        .arg(local.toString(QStringLiteral("M月d日 HH:mm")))
        .arg(paper.score)
        .arg(paper.fullScore)
        .arg(paper.passed() ? QStringLiteral("及格") : QStringLiteral("未及格"),
             paper.paperName.isEmpty() ? QStringLiteral("用时") + timeTaken(paper.timeUsed)
                                       : paper.paperName);
}

} // namespace

// Every child is made once here at a fixed place; texts, counts and enabled states are filled in
// later by reload() and showDueCount().
PrepPage::PrepPage(std::shared_ptr<Session> session, QWidget* parent)
    : QWidget(parent), m_session(std::move(session))
{
    setObjectName(QStringLiteral("prepPage"));
    m_dateCard = new QWidget(this);
    m_dateCard->setGeometry(10, 12, 300, 76);
    m_dateTitle =
        TextStyles::label(m_dateCard, QRect(12, 10, 80, 22), TextStyle::Row, TextWeight::Bold);
    m_dateTitle->setText(QStringLiteral("考试日期"));
    m_examDate = TextStyles::label(m_dateCard, QRect(92, 10, 140, 22), TextStyle::Body);
    m_countdown =
        TextStyles::label(m_dateCard, QRect(12, 40, 276, 26), TextStyle::Title, TextWeight::Bold);
    m_countdown->setObjectName(QStringLiteral("countdownLabel"));
    m_setDate = new QPushButton(QStringLiteral("设置"), m_dateCard);
    m_setDate->setFocusPolicy(Qt::TabFocus);
    m_setDate->setGeometry(232, 6, 60, 30);
    connect(m_setDate, &QPushButton::clicked, this, &PrepPage::openPicker);

    m_mockExam = new QPushButton(QStringLiteral("全真模考"), this);
    m_mockExam->setFocusPolicy(Qt::TabFocus);
    m_mockExam->setObjectName(QStringLiteral("mockExamButton"));
    m_mockExam->setGeometry(10, 100, 300, 48);
    TextStyles::apply(m_mockExam, TextStyle::Headline);
    // The page only forwards the click; what opens is up to whoever listens to mockExamRequested.
    connect(m_mockExam, &QPushButton::clicked, this, &PrepPage::mockExamRequested);
    // Until the first count lands the rows say so and open nothing.
    m_review = new QPushButton(QStringLiteral("正在统计待复习…"), this);
    // showDueCount() enables it once a count above zero lands.
    m_review->setEnabled(false);
    m_review->setFocusPolicy(Qt::TabFocus);
    m_review->setObjectName(QStringLiteral("reviewButton"));
    // The review and the report share a row.
    m_review->setGeometry(10, 154, 148, 36);
    TextStyles::apply(m_review, TextStyle::Subhead);
    connect(m_review, &QPushButton::clicked, this, &PrepPage::reviewRequested);
    // Answers written after the page appeared may bring questions due today.
    connect(&m_session->answerRecorder(), &AnswerRecorder::answersWritten, this,
            &PrepPage::showDueCount);
    // The page lives as long as the home screen, whatever screen is on top.
    connect(&m_session->answerRecorder(), &AnswerRecorder::answersNotWritten, this,
            [this](const QString& message) { AlertView::showNotice(message, window()); });

    m_report = new QPushButton(QStringLiteral("学习报告"), this);
    m_report->setObjectName(QStringLiteral("reportButton"));
    m_report->setGeometry(236, 154, 74, 36);
    TextStyles::apply(m_report, TextStyle::Subhead);
    m_report->setFocusPolicy(Qt::TabFocus);
    connect(m_report, &QPushButton::clicked, this, &PrepPage::reportRequested);
    // Disabled until showDueCount() finds mastered questions; review, mastered and report sit side
    // by side at x 10, 162 and 236 on the row at y 154.
    m_mastered = new QPushButton(QStringLiteral("已掌握"), this);
    m_mastered->setEnabled(false);
    m_mastered->setObjectName(QStringLiteral("masteredButton"));
    m_mastered->setGeometry(162, 154, 70, 36);
    TextStyles::apply(m_mastered, TextStyle::Subhead);
    m_mastered->setFocusPolicy(Qt::TabFocus);
    connect(m_mastered, &QPushButton::clicked, this, &PrepPage::masteredRequested);

    m_historyTitle =
        TextStyles::label(this, QRect(14, 198, 200, 22), TextStyle::Row, TextWeight::Bold);
    m_historyTitle->setText(QStringLiteral("最近的试卷"));
    m_emptyHistory = TextStyles::label(this, QRect(14, 226, 292, 40), TextStyle::Body);
    m_emptyHistory->setText(QStringLiteral("还没有交过试卷，做一套全真模考吧"));
    // The chart covers the same place as m_emptyHistory; showPapers() shows exactly one of the
    // two, depending on whether there are papers.
    m_chart = new ScoreTrendChart(this);
    m_chart->setGeometry(10, 224, 300, 108);
    m_chart->hide();
    // kShownPapers (3) rows are made once, 42 apart from y 338, and reused: showPapers() shows,
    // hides and reconnects them.
    for (int row = 0; row < kShownPapers; ++row) {
        auto* line = new QPushButton(this);
        line->setFocusPolicy(Qt::TabFocus);
        line->setGeometry(10, 338 + row * 42, 300, 38);
        TextStyles::apply(line, TextStyle::Subhead);
        line->hide();
        m_paperRows.append(line);
    }
    m_unitScores = TextStyles::label(this, QRect(14, 464, 292, 40), TextStyle::Footnote);
    m_unitScores->setObjectName(QStringLiteral("unitScores"));
    m_unitScores->setWordWrap(true);
    m_unitScores->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Theme::follow() is handed reload(), which reapplies the colours before it refills the page.
    applyColours(Theme::current());
    Theme::follow(this, [this] { reload(); });
}

// Night mode may have changed since the page was last shown.
void PrepPage::applyColours(const Palette& colours)
{
    // The page gets the grouped background and the date card the plain one, so the card stands
    // out.
    Background::fill(this, colours.groupedBackground);
    Background::fill(m_dateCard, colours.background);
    for (QLabel* title : {m_dateTitle, m_historyTitle})
        Theme::setTextColour(title, colours.bodyText);
    for (QLabel* quiet : {m_examDate, m_emptyHistory, m_unitScores})
        Theme::setTextColour(quiet, colours.secondaryText);
    Theme::setTextColour(m_countdown, colours.alertText);
    // 全真模考 keeps the action style plus a dimmed background for when reload() disables it.
    m_mockExam->setStyleSheet(buttonStyle(colours) +
                              QStringLiteral("QPushButton:disabled { background: %1; }")
                                  .arg(Theme::css(colours.actionDisabled)));
    m_review->setStyleSheet(quietRowStyle(colours));
    m_report->setStyleSheet(quietRowStyle(colours));
    m_mastered->setStyleSheet(quietRowStyle(colours));
    // In this file the paper rows are only hidden and never disabled, so they get rowStyle()
    // without a disabled rule.
    for (QPushButton* line : std::as_const(m_paperRows))
        line->setStyleSheet(rowStyle(colours));
    m_chart->applyColours(colours);
}

void PrepPage::reload()
{
    const Palette& colours = Theme::current();
    applyColours(colours);
    const QString subject = m_session->subject();
    const std::shared_ptr<UserStore> store = m_session->store();
    // Every control below is enabled only when both a store and a subject exist, except 全真模考.
    const bool usable = store && !subject.isEmpty();
    m_setDate->setEnabled(usable);
    // Without a subject 全真模考 leads to choosing one.
    m_mockExam->setEnabled(usable || subject.isEmpty());
    // Reset to the plain title each time; showPaperUnderWay() overwrites it only while a paper is
    // open.
    m_mockExam->setText(QStringLiteral("全真模考"));
    m_report->setEnabled(usable);
    // The page is emptied, but showDueCount() still runs so the review and mastered rows leave
    // their 正在统计 text and show zero.
    if (!usable) {
        m_examDate->clear();
        // 请先选择科目 appears only when the subject is missing; a subject without a store leaves the
        // countdown blank.
        m_countdown->setText(subject.isEmpty() ? QStringLiteral("请先选择科目") : QString());
        showPapers({});
        m_unitScores->hide();
        showDueCount();
        return;
    }
    const std::optional<QDate> day = store->examDate(subject);
    m_examDate->setText(day ? day->toString(QStringLiteral("yyyy年M月d日")) : QString());
    m_setDate->setText(day ? QStringLiteral("修改") : QStringLiteral("设置"));
    // With a date, the days left show in bold Title and the alert colour; without one, an
    // invitation shows in Subhead and the accent colour.
    m_countdown->setText(day ? ExamCountdown::daysLeft(day, PrepClock::today())
                             : ExamCountdown::invitation());
    if (day)
        TextStyles::apply(m_countdown, TextStyle::Title, TextWeight::Bold);
    else
        TextStyles::apply(m_countdown, TextStyle::Subhead);
    Theme::setTextColour(m_countdown, day ? colours.alertText : colours.accent);
    showPaperUnderWay(*store, subject);
    // The chart and rows get the store's answer for a count of ScoreTrendChart::kShownPapers (20),
    // and the rows use at most three of those papers. showUnitScores() gets the call made without
    // a count.
    showPapers(store->papers(subject, ScoreTrendChart::kShownPapers));
    showUnitScores(store->papers(subject));
    showDueCount();
}

// A paper under way is named on the button that resumes it.
void PrepPage::showPaperUnderWay(UserStore& store, const QString& subject)
{
    // No open paper, or one without questions, leaves the button's 全真模考 title as reload() set it.
    const std::optional<OpenPaper> underWay = store.openPaper(subject);
    if (!underWay || underWay->questionIds.isEmpty())
        return;
    // Seconds left, counted from the start and the limit at PrepClock's now. At zero or below, the
    // button offers to hand in instead of resuming.
    const int left = ExamTimer(underWay->started, underWay->timeLimit).remaining(PrepClock::now());
    // position counts from zero, hence the +1: position 4 of 50 questions reads 第5题 / 共50题.
    m_mockExam->setText(left > 0 ? QStringLiteral("继续模考：第%1题 / 共%2题 · 剩余%3")
                                       .arg(underWay->position + 1)
                                       .arg(underWay->questionIds.size())
                                       .arg(ExamTimer::text(left))
                                 : QStringLiteral("模考时间已到：交卷并查看成绩"));
}

// "阴阳：平均62% · 最高75%（3套）", one unit a line, in the order first handed in.
void PrepPage::showUnitScores(const QList<PaperRecord>& papers)
{
    // Running totals for one unit: how many papers, the sum of their percentages and the best of
    // them.
    struct Scores {
        QString name;
        int papers = 0;
        int sum = 0;
        int best = 0;
    };
    QList<Scores> units;
    // Walked from the back: the store lists papers newest first, so the oldest is met first and
    // units appear in the order they were first handed in.
    for (auto paper = papers.crbegin(); paper != papers.crend(); ++paper) {
        // Papers without a unit name are pooled under 全部章节.
        const QString name =
            paper->unitName.isEmpty() ? QStringLiteral("全部章节") : paper->unitName;
        auto unit = std::find_if(units.begin(), units.end(),
                                 [&](const Scores& each) { return each.name == name; });
        // A name not seen yet is appended, and unit is pointed at that new element because find_if
        // returned end().
        if (unit == units.end()) {
            units.append({name});
            unit = units.end() - 1;
        }
        ++unit->papers;
        // Whole percentages are summed rather than points, so papers with different full scores
        // weigh the same.
        unit->sum += percentOf(*paper);
        unit->best = std::max(unit->best, percentOf(*paper));
    }
    QStringList lines;
    // Example: 60% and 75% sum to 135 over 2 papers; 67.5 rounds to 68, as lround rounds halves
    // away from zero.
    for (const Scores& unit : std::as_const(units))
        lines.append(QStringLiteral("%1：平均%2% · 最高%3%（%4套）")
                         .arg(unit.name)
                         .arg(int(std::lround(double(unit.sum) / unit.papers)))
                         .arg(unit.best)
                         .arg(unit.papers));
    m_unitScores->setText(lines.join(u'\n'));
    // With no papers there are no lines, and the label is hidden.
    m_unitScores->setVisible(!lines.isEmpty());
}

namespace {

// What the worker hands back to showDueCount(); all zeros is what it shows when there is no store
// or subject.
struct DueCounts {
    qsizetype due = 0;
    qsizetype later = 0; // due later today, counted only while none is due now
    qsizetype mastered = 0;
};

// Runs on a worker thread against the store, with the now that was taken on the main thread.
DueCounts countDue(UserStore& store, const QString& subject, const QDateTime& now)
{
    DueCounts counts;
    counts.due = ReviewSchedule::dueNow(store, subject, now).size();
    // Today's mistakes come back after a short step: the row says they are coming.
    if (counts.due == 0)
        counts.later = ReviewSchedule::due(store, subject, now.date()).size();
    // Counted whether or not anything is due.
    counts.mastered = store.masteredQuestionIds(subject).size();
    return counts;
}

} // namespace

// Tens of thousands due take tens of milliseconds to count: the counts are
// read on a worker and the rows keep what they said until the newest lands.
void PrepPage::showDueCount()
{
    // Each call takes a new run number, and a result whose number is no longer m_countRun is
    // dropped, so a slower older count cannot overwrite a newer one. isCounting() is true from
    // here until m_shownCountRun catches up.
    const int run = ++m_countRun;
    const QString subject = m_session->subject();
    const std::shared_ptr<UserStore> store = m_session->store();
    // Fills both rows from one set of counts and emits dueCountShown(); used by both the immediate
    // path and the worker path.
    const auto show = [this](const DueCounts& counts) {
        m_review->setEnabled(counts.due > 0);
        // Example: 0 due now and 4 later today reads 4 题稍后待复习, and the row stays disabled.
        m_review->setText(counts.due > 0 ? QStringLiteral("今日待复习 %1 题").arg(counts.due)
                          : counts.later > 0 ? QStringLiteral("%1 题稍后待复习").arg(counts.later)
                                             : QStringLiteral("今日没有待复习的题"));
        m_mastered->setEnabled(counts.mastered > 0);
        m_mastered->setText(QStringLiteral("已掌握 %1").arg(counts.mastered));
        m_mastered->setAccessibleName(QStringLiteral("已掌握%1题").arg(counts.mastered));
        emit dueCountShown();
    };
    // With no store or subject, zeros are shown at once without a worker and the run counts as
    // shown.
    if (!store || subject.isEmpty()) {
        m_shownCountRun = run;
        show({});
        return;
    }
    // The store is captured as a shared_ptr, so the worker holds its own reference while it reads.
    runThenOnMainThread(
        this, [store, subject, now = PrepClock::now()] { return countDue(*store, subject, now); },
        [this, run, show](const DueCounts& counts) {
            // A newer showDueCount() has started since this one, so this result is stale and the
            // rows keep what they say.
            if (run != m_countRun)
                return;
            m_shownCountRun = run;
            show(counts);
        });
}

void PrepPage::showPapers(const QList<PaperRecord>& papers)
{
    m_emptyHistory->setVisible(papers.isEmpty());
    m_chart->setVisible(!papers.isEmpty());
    m_chart->setPapers(papers);
    for (int row = 0; row < kShownPapers; ++row) {
        QPushButton* line = m_paperRows.at(row);
        // Drops the row's earlier clicked connection to this page, so a reused row emits only its
        // new paper's id.
        line->disconnect(this);
        line->setVisible(row < papers.size());
        if (row >= papers.size())
            continue;
        const PaperRecord& paper = papers.at(row);
        line->setText(paperLine(paper));
        // Only the id goes into the lambda, not a reference into papers, so the connection stays
        // valid after the list is gone.
        const qint64 id = paper.id;
        connect(line, &QPushButton::clicked, this, [this, id] { emit paperChosen(id); });
    }
}

void PrepPage::openPicker()
{
    const std::shared_ptr<UserStore> store = m_session->store();
    const QString subject = m_session->subject();
    // m_picker is a QPointer and is cleared when the picker is destroyed, so only one picker is
    // open at a time and a closed one lets a new one open.
    if (!store || subject.isEmpty() || m_picker)
        return;
    // The picker starts on the stored date, or a null QDate when none is set, with today passed
    // alongside.
    m_picker =
        new ExamDatePicker(this, store->examDate(subject).value_or(QDate()), PrepClock::today());
    connect(m_picker, &ExamDatePicker::chosen, this, &PrepPage::storeExamDate);
}

void PrepPage::storeExamDate(const QDate& day)
{
    const std::shared_ptr<UserStore> store = m_session->store();
    const QString subject = m_session->subject();
    // Checked again because the session is read afresh here, not taken from openPicker().
    if (!store || subject.isEmpty())
        return;
    // On a failed save the message is shown, and nothing is reloaded or emitted.
    if (const Result<> saved = store->setExamDate(subject, day); !saved) {
        AlertView::showNotice(saved.message(), window());
        return;
    }
    // reload() refreshes the date, the countdown and the 修改/设置 title before listeners hear
    // examDateChanged().
    reload();
    emit examDateChanged();
}
