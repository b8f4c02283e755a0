/*
 * Turns the bank's chapter outline and the store's per-day and per-question answer tallies into a
 * study report, then formats its lines. load reads the bank on a second thread while the log is
 * read on the calling one, and build joins them: chapters are put in depth-first order, each
 * question's answers are added to its chapter, and a daily target spreads what is left over the
 * days before the exam. build uses only its arguments, so it can be called with tallies made
 * elsewhere.
 */
#include "prep/StudyReport.h"

#include "bank/DAO.h"
#include "prep/ExamCountdown.h"
#include "prep/ReviewSchedule.h"
#include "prep/UserStore.h"

#include <QHash>
#include <QSet>

#include <future>

namespace StudyReportModel {
namespace {

QList<DayTally> lastDays(const QList<DayTally>& days, const QDate& today)
{
    // The first shown day lies kShownDays - 1 days back, so the window holds exactly kShownDays
    // days ending today; with 30 shown days, today itself sits at index 29.
    const QDate first = today.addDays(1 - StudyReport::kShownDays);
    QList<DayTally> shown;
    shown.reserve(StudyReport::kShownDays);
    for (QDate day = first; day <= today; day = day.addDays(1))
        shown.append({day});
    for (const DayTally& tally : days) {
        // A tally inside the window replaces the empty day at its offset from first, e.g. the day
        // after first goes to index 1; tallies outside it are dropped.
        const qint64 at = first.daysTo(tally.day);
        if (at >= 0 && at < StudyReport::kShownDays)
            shown[at] = tally;
    }
    return shown;
}

int streak(const QList<DayTally>& days, const QDate& today)
{
    QSet<QDate> studied;
    for (const DayTally& tally : days) {
        if (tally.answered > 0)
            studied.insert(tally.day);
    }
    // If nothing is answered today, counting starts from yesterday, so the run so far still shows;
    // e.g. answers yesterday and the day before, none yet today, give 2.
    QDate day = studied.contains(today) ? today : today.addDays(-1);
    int count = 0;
    while (studied.contains(day)) {
        ++count;
        day = day.addDays(-1);
    }
    return count;
}

} // namespace

BankOutline readBank(DAO& dao)
{
    return {dao.chapterOutline(), dao.questionChapters(), dao.questionPoints()};
}

QList<std::pair<ChapterNode, QString>> inTreeOrder(const QList<ChapterNode>& chapters)
{
    QHash<QString, QList<const ChapterNode*>> children;
    QSet<QString> ids;
    for (const ChapterNode& chapter : chapters)
        ids.insert(chapter.id);
    QList<const ChapterNode*> roots;
    for (const ChapterNode& chapter : chapters) {
        // A chapter that names itself as parent is a root too, so it is never listed below itself.
        if (chapter.parentId == chapter.id || !ids.contains(chapter.parentId))
            roots.append(&chapter);
        else
            children[chapter.parentId].append(&chapter);
    }
    QList<std::pair<ChapterNode, QString>> ordered;
    ordered.reserve(chapters.size());
    QSet<QString> visited; // a damaged tree with a cycle is walked once
    for (const ChapterNode* root : std::as_const(roots)) {
        QList<const ChapterNode*> stack{root};
        while (!stack.isEmpty()) {
            const ChapterNode* chapter = stack.takeLast();
            if (visited.contains(chapter->id))
                continue;
            visited.insert(chapter->id);
            // Each chapter carries the name of the root it was reached from, which build uses as
            // its unit.
            ordered.append({*chapter, root->name});
            const QList<const ChapterNode*> below = children.value(chapter->id);
            // Children go on the stack in reverse so they pop in list order, keeping siblings in
            // the bank's order.
            for (auto it = below.crbegin(); it != below.crend(); ++it)
                stack.append(*it);
        }
    }
    return ordered;
}

LogTallies readLog(UserStore& store, const QString& subject, const QDate& today)
{
    return {store.answersByDay(subject), store.answersByQuestion(subject, today),
            ReviewSchedule::due(store, subject, today), store.examDate(subject)};
}

StudyReport build(const LogTallies& log, const BankOutline& bank, const QDate& today)
{
    StudyReport report;
    report.today = today;
    report.lastDays = lastDays(log.days, today);
    report.streak = streak(log.days, today);
    report.examDay = log.examDay;

    QHash<QString, const QuestionTally*> answered;
    answered.reserve(log.questions.size());
    for (const QuestionTally& tally : log.questions)
        answered.insert(tally.questionId, &tally);

    QHash<QString, qsizetype> chapterAt;
    // chapterAt maps a chapter id to its index in report.chapters; these indices hold only until
    // the empty chapters are removed below, so all counting must happen before that.
    for (const auto& [chapter, unit] : inTreeOrder(bank.chapters)) {
        chapterAt.insert(chapter.id, report.chapters.size());
        // "药学专业知识（一）第1章 …" under 药学专业知识（一） reads as "第1章 …".
        QString own = chapter.name;
        if (own != unit && own.startsWith(unit))
            own = own.mid(unit.size()).trimmed();
        // Separators left after cutting the unit's name are stripped; if nothing remains, the full
        // name is kept.
        while (!own.isEmpty() && QStringLiteral("-—·:：、 ").contains(own.front()))
            own.remove(0, 1);
        report.chapters.append({chapter.id, own.isEmpty() ? chapter.name : own, unit});
    }
    const QSet<QString> due(log.dueReviews.cbegin(), log.dueReviews.cend());
    int inBank = 0;
    int notPractisedBefore = 0;
    int repeatedToday = 0;
    int dueNotYetAnswered = 0;
    // A question whose chapter is not in the outline is skipped entirely, counting toward neither
    // progress nor the target.
    for (const auto& [questionId, chapterId] : bank.questionChapters) {
        const auto chapter = chapterAt.constFind(chapterId);
        if (chapter == chapterAt.cend())
            continue;
        ChapterProgress& progress = report.chapters[*chapter];
        ++progress.total;
        const QuestionTally* tally = answered.value(questionId);
        // A due review counts as still to do unless the question was answered today.
        if (due.contains(questionId) && !(tally && tally->answeredOnDay))
            ++dueNotYetAnswered;
        if (!tally) {
            // A question never answered is still to practise; if it is also due, it was counted
            // once more above.
            ++notPractisedBefore;
            continue;
        }
        ++inBank;
        ++progress.practised;
        progress.right += tally->right;
        progress.marked += tally->marked;
        // First answered today counts as not practised before; answered before and again today
        // counts as a review already done today, so the remaining total stays the same all day.
        if (!tally->answeredBefore)
            ++notPractisedBefore;
        else if (tally->answeredOnDay)
            ++repeatedToday;
    }
    // Log questions with no match in the bank: e.g. 120 tallies of which 115 are found gives 5.
    report.missingQuestions = int(log.questions.size()) - inBank;
    report.bankHasPoints = !bank.questionPoints.isEmpty();
    report.weakPoints = WeakPoints::weakest(answered, bank.questionPoints);
    // Chapters that only hold others (a part over its sections) have no bars.
    report.chapters.removeIf([](const ChapterProgress& chapter) { return chapter.total == 0; });

    // No exam day, an exam today or a past one give no positive days, and then no target is set.
    const qint64 daysLeft = log.examDay ? today.daysTo(*log.examDay) : 0;
    if (daysLeft > 0) {
        DailyTarget target;
        target.daysLeft = int(daysLeft);
        target.remaining = notPractisedBefore + dueNotYetAnswered + repeatedToday;
        // Rounds up: 95 remaining over 10 days gives (95 + 9) / 10 = 10 a day.
        target.target = int((target.remaining + daysLeft - 1) / daysLeft);
        for (const QuestionTally& tally : log.questions)
            target.doneToday += tally.answeredOnDay ? 1 : 0;
        report.target = target;
    }
    return report;
}

StudyReport load(UserStore& store, DAO& dao, const QString& subject, const QDate& today)
{
    // The bank and the log are separate files: they are read side by side.
    std::future<BankOutline> bank =
        std::async(std::launch::async, [&dao] { return readBank(dao); });
    const LogTallies log = readLog(store, subject, today);
    return build(log, bank.get(), today);
}

QString percentText(int right, int marked)
{
    // Rounds to the nearest whole percent: 2 right of 3 marked gives 67%.
    if (marked <= 0)
        return QStringLiteral("—");
    return QStringLiteral("%1%").arg(qRound(100.0 * right / marked));
}

QString dayLine(const DayTally& day)
{
    return QStringLiteral("%1 答题%2道 正确率%3")
        .arg(day.day.toString(QStringLiteral("M月d日")))
        .arg(day.answered)
        .arg(percentText(day.right, day.marked));
}

QString chapterLine(const ChapterProgress& chapter)
{
    return QStringLiteral("%1 已练%2/%3题 正确率%4")
        .arg(chapter.name.isEmpty() ? QStringLiteral("未命名章节") : chapter.name)
        .arg(chapter.practised)
        .arg(chapter.total)
        .arg(percentText(chapter.right, chapter.marked));
}

QString streakLine(const StudyReport& report)
{
    return QStringLiteral("连续学习%1天").arg(report.streak);
}

QString targetLine(const StudyReport& report)
{
    if (!report.examDay)
        return QStringLiteral("设置考试日期后，这里给出每日目标");
    if (report.target) {
        return QStringLiteral("每日目标%1题（还有%2题，距考试%3天）")
            .arg(report.target->target)
            .arg(report.target->remaining)
            .arg(report.target->daysLeft);
    }
    // On the exam day itself there is no target, since no days are left, so the countdown's own
    // text is shown.
    if (*report.examDay == report.today)
        return ExamCountdown::daysLeft(report.examDay, report.today);
    return QStringLiteral("考试日期已过，可在备考页重新设置");
}

QString progressLine(const StudyReport& report)
{
    if (!report.target)
        return {};
    return QStringLiteral("今日已完成%1/%2题")
        .arg(report.target->doneToday)
        .arg(report.target->target);
}

} // namespace StudyReportModel
