/*
 * Builds the 学习报告 screen and fills it in two steps. viewDidLoad places the labels and both charts
 * at fixed spots on the scroll page, then calls load. load computes the StudyReport on a worker
 * thread and passes it to show on the main thread. show keeps the report in m_report, fills the
 * labels and charts, and recolours them. It then calls layOut, which stacks the chapter chart, the
 * line about missing questions and the weak points below the fixed top part, and sets the scroll
 * height. layOut also runs whenever the chapter chart reports a new height.
 */
#include "prep/screens/StudyReportViewController.h"

#include "bank/DAO.h"
#include "platform/TextStyle.h"
#include "platform/core/MainThread.h"
#include "prep/PrepClock.h"
#include "prep/screens/ChapterProgressChart.h"
#include "prep/screens/StudyDaysChart.h"
#include "shell/Theme.h"

namespace {

// "共答题120道 正确率75% 学习12天"
QString daysSummary(const QList<DayTally>& days)
{
    // Sums the three counts over every day and counts the days with at least one answer. For
    // example, days answering 10, 0 and 5 give 15 questions over 2 days studied. The rate uses
    // right over marked, not over answered.
    DayTally total;
    int studied = 0;
    for (const DayTally& day : days) {
        total.answered += day.answered;
        total.right += day.right;
        total.marked += day.marked;
        studied += day.answered > 0 ? 1 : 0;
    }
    return QStringLiteral("共答题%1道 正确率%2 学习%3天")
        .arg(total.answered)
        .arg(StudyReportModel::percentText(total.right, total.marked))
        .arg(studied);
}

} // namespace

StudyReportViewController::StudyReportViewController(std::shared_ptr<Session> session,
                                                     QObject* parent)
    : BaseViewController(parent), m_session(std::move(session))
{
    setTitle(QStringLiteral("学习报告"));
}

void StudyReportViewController::viewDidLoad()
{
    // Each rect is a fixed pixel spot on a page 320 wide, the width layOut gives the scroll
    // content.
    QWidget* page = scrollView()->contentView();
    m_streak =
        TextStyles::label(page, QRect(15, 12, 290, 26), TextStyle::Headline, TextWeight::Bold);
    m_streak->setObjectName(QStringLiteral("streakLabel"));
    m_target = TextStyles::label(page, QRect(15, 42, 290, 40), TextStyle::Body);
    m_target->setObjectName(QStringLiteral("targetLabel"));
    m_target->setWordWrap(true);
    m_progress = TextStyles::label(page, QRect(15, 84, 290, 22), TextStyle::Row, TextWeight::Bold);
    m_progress->setObjectName(QStringLiteral("progressLabel"));
    m_daysTitle =
        TextStyles::label(page, QRect(15, 116, 290, 22), TextStyle::Row, TextWeight::Bold);
    m_daysTitle->setText(QStringLiteral("近30天每日答题与正确率"));
    m_daysSummary = TextStyles::label(page, QRect(15, 140, 290, 20), TextStyle::Subhead);
    m_daysSummary->setObjectName(QStringLiteral("daysSummaryLabel"));
    m_daysChart = new StudyDaysChart(page);
    m_daysChart->setGeometry(10, 164, 300, 150);
    // The chart's ends, as its own axis has no room for thirty dates.
    m_firstDay = TextStyles::label(page, QRect(15, 314, 140, 16), TextStyle::Caption);
    m_lastDay = TextStyles::label(page, QRect(165, 314, 140, 16), TextStyle::Caption);
    m_lastDay->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_chapterTitle =
        TextStyles::label(page, QRect(15, 338, 290, 22), TextStyle::Row, TextWeight::Bold);
    m_chapterTitle->setText(QStringLiteral("各章节已练与正确率"));
    m_chapterChart = new ChapterProgressChart(page);
    connect(m_chapterChart, &ChapterProgressChart::heightChanged, this,
            &StudyReportViewController::layOut);
    // These three start at y 0 because layOut moves them below the chapter chart once its height
    // is known.
    m_missing = TextStyles::label(page, QRect(15, 0, 290, 40), TextStyle::Subhead);
    m_missing->setObjectName(QStringLiteral("missingLabel"));
    m_missing->setWordWrap(true);
    m_missing->hide();
    m_pointsTitle =
        TextStyles::label(page, QRect(15, 0, 290, 22), TextStyle::Row, TextWeight::Bold);
    m_pointsTitle->setText(QStringLiteral("薄弱考点"));
    m_weakPoints = TextStyles::label(page, QRect(15, 0, 290, 20), TextStyle::Subhead);
    m_weakPoints->setObjectName(QStringLiteral("weakPointsLabel"));
    m_weakPoints->setWordWrap(true);
    // The 考点 title and list stay hidden until a report says its bank has points, and layOut places
    // them only while they are visible.
    for (QLabel* points : {m_pointsTitle.data(), m_weakPoints.data()})
        points->hide();
    // Lays out with an empty chapter list so the page has a content size while the worker runs.
    layOut();
    load();
}

void StudyReportViewController::viewWillAppear()
{
    BaseViewController::viewWillAppear();
    // Recolours on each appearance so a theme change made elsewhere shows here. Before a report
    // arrives, m_report has no target and no weak points.
    applyColours(Theme::current());
}

void StudyReportViewController::viewWillDisappear()
{
    BaseViewController::viewWillDisappear();
    Theme::restoreBar(this);
}

void StudyReportViewController::applyColours(const Palette& colours)
{
    Theme::paintScreen(this, colours);
    for (QLabel* title :
         {m_streak.data(), m_daysTitle.data(), m_chapterTitle.data(), m_pointsTitle.data()})
        Theme::setTextColour(title, colours.bodyText);
    for (QLabel* line : {m_target.data(), m_daysSummary.data()})
        Theme::setTextColour(line, colours.bodyText);
    // Today's progress turns green once the target is met.
    const bool met = m_report.target && m_report.target->doneToday >= m_report.target->target;
    Theme::setTextColour(m_progress, met ? colours.passedText : colours.accent);
    // The list reads as body text; the line saying there is none yet as a hint.
    Theme::setTextColour(m_weakPoints,
                         m_report.weakPoints.isEmpty() ? colours.secondaryText : colours.bodyText);
    for (QLabel* quiet : {m_missing.data(), m_firstDay.data(), m_lastDay.data()})
        Theme::setTextColour(quiet, colours.secondaryText);
    m_daysChart->applyColours(colours);
    m_chapterChart->applyColours(colours);
}

// A year of answers groups in tens of milliseconds: on a thread of its own,
// under the busy overlay, so the screen slides in without waiting.
void StudyReportViewController::load()
{
    const std::shared_ptr<UserStore> store = m_session->store();
    const QString subject = m_session->subject();
    // With no store or no subject the labels stay empty, m_loaded stays false and reportShown is
    // never emitted.
    if (!store || subject.isEmpty())
        return;
    // Today is read once on the main thread and passed in, so the whole report uses one day even
    // if midnight passes during the work.
    const QDate today = PrepClock::today();
    showProgress();
    // The worker reads the bank that the home screen opened before this screen
    // came up; the session goes back to the main thread with the report.
    runThenOnMainThread(
        this,
        [store, subject, today, manager = &m_session->databaseManager()] {
            // The DAO is built on the worker for each load, from the manager the session holds.
            DAO dao(*manager);
            return StudyReportModel::load(*store, dao, subject, today);
        },
        [this, session = m_session](const StudyReport& report) {
            hideProgress();
            show(report);
        });
}

void StudyReportViewController::show(const StudyReport& report)
{
    // Stored first, because applyColours and layOut below both read m_report.
    m_report = report;
    m_loaded = true;
    m_streak->setText(StudyReportModel::streakLine(report));
    m_target->setText(StudyReportModel::targetLine(report));
    m_progress->setText(StudyReportModel::progressLine(report));
    m_progress->setVisible(report.target.has_value());
    // Runs after the new report is in, because the progress colour and the weak points colour
    // depend on it.
    applyColours(Theme::current());
    m_daysSummary->setText(daysSummary(report.lastDays));
    m_daysChart->setDays(report.lastDays);
    const QString dayFormat = QStringLiteral("M月d日");
    // With no days, both end labels are cleared instead of showing stale dates.
    m_firstDay->setText(
        report.lastDays.isEmpty() ? QString() : report.lastDays.first().day.toString(dayFormat));
    m_lastDay->setText(report.lastDays.isEmpty() ? QString()
                                                 : report.lastDays.last().day.toString(dayFormat));
    m_chapterChart->setChapters(report.chapters);
    m_missing->setText(QStringLiteral("另有%1道答过的题已不在当前题库中，未计入章节")
                           .arg(report.missingQuestions));
    // The text is always set, but the line shows only when at least one answered question is
    // missing from the bank.
    m_missing->setVisible(report.missingQuestions > 0);
    m_weakPoints->setText(WeakPoints::text(report.weakPoints));
    for (QLabel* points : {m_pointsTitle.data(), m_weakPoints.data()})
        points->setVisible(report.bankHasPoints);
    // Runs after every visibility is set, since layOut stacks only the parts that are visible.
    layOut();
    emit reportShown();
}

void StudyReportViewController::layOut()
{
    // For example, a chart height of 200 puts the chart at 364 to 564 and bottom at 572. A 40-high
    // missing line takes it to 612. The points title then goes at 624, the list at 650, and the
    // content height is 650 + the list height + 20.
    const int chartHeight = m_chapterChart->heightFor(m_report.chapters.size());
    m_chapterChart->setGeometry(10, 364, 300, chartHeight);
    int bottom = 364 + chartHeight + 8;
    m_missing->move(15, bottom);
    // isVisibleTo(parent) is used rather than isVisible, so the check holds even while the page
    // itself is not yet shown.
    if (m_missing->isVisibleTo(m_missing->parentWidget()))
        bottom += m_missing->height();
    if (m_weakPoints->isVisibleTo(m_weakPoints->parentWidget())) {
        m_pointsTitle->move(15, bottom + 12);
        // The list's height follows its wrapped text at the width it is given.
        const int listHeight = m_weakPoints->heightForWidth(290);
        m_weakPoints->setGeometry(15, bottom + 38, 290, listHeight);
        bottom += 38 + listHeight;
    }
    scrollView()->setContentSize(QSize(320, bottom + 20));
}
