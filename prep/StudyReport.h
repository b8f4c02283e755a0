#pragma once

#include "prep/StudyTallies.h"
#include "prep/WeakPoints.h"
#include "records/CategoryDTO.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

class DAO;
struct ChapterNode;
class UserStore;

// A chapter of the bank: its questions, how many of them were answered
// (practised), and the marked answers to them.
struct ChapterProgress {
    QString id;
    QString name; // its own name, without the unit's name it may begin with
    QString unit; // the name of the root chapter it lies under (its unit, 科目)
    int total = 0;
    int practised = 0;
    int right = 0;
    int marked = 0;

    bool operator==(const ChapterProgress&) const = default;
};

// What is left before the exam, spread over the days to it. The target
// holds for the whole day: what was left as the day began is the questions
// not practised before today plus the reviews, both those still due and
// those already answered today. Questions the bank no longer holds count for
// neither.
struct DailyTarget {
    int daysLeft = 0; // days before the exam day, today included
    int remaining = 0;
    int target = 0;
    int doneToday = 0; // questions answered today

    bool operator==(const DailyTarget&) const = default;
};

// The numbers of the 学习报告 of one subject, as of one day.
struct StudyReport {
    static constexpr int kShownDays = 30;

    QDate today;
    // kShownDays days ending today, oldest first, days without answers included.
    QList<DayTally> lastDays;
    // The bank's chapters holding questions, in the chapter tree's order
    // (depth first): a unit's chapters together, units in the bank's order.
    QList<ChapterProgress> chapters;
    // Days in a row with answers, up to today, or up to yesterday while
    // nothing is answered yet today.
    int streak = 0;
    // Questions answered that the bank no longer holds (an upgrade dropped them).
    int missingQuestions = 0;
    std::optional<QDate> examDay;
    // Only while the exam day is after today.
    std::optional<DailyTarget> target;
    // Whether the bank tags its questions with 考点 at all.
    bool bankHasPoints = false;
    // The 考点 answered wrong most (WeakPoints::weakest).
    QList<PointTally> weakPoints;
};

// Builds the report from the answer log grouped in the user's store and the
// chapters of the bank. Widgets-free and safe on any thread that may read
// both (the bank's queue must be open).
namespace StudyReportModel {

// The bank's side: its chapters' names, each question's chapter and its 考点 tags.
struct BankOutline {
    QList<ChapterNode> chapters;
    QList<std::pair<QString, QString>> questionChapters;
    QList<std::pair<QString, QString>> questionPoints;
};
BankOutline readBank(DAO& dao);

// The log's side of a subject as of today.
struct LogTallies {
    QList<DayTally> days;
    QList<QuestionTally> questions;
    QStringList dueReviews;
    std::optional<QDate> examDay;
};
LogTallies readLog(UserStore& store, const QString& subject, const QDate& today);

StudyReport build(const LogTallies& log, const BankOutline& bank, const QDate& today);

// Both reads and the build.
StudyReport load(UserStore& store, DAO& dao, const QString& subject, const QDate& today);

// The chapters in tree order, depth first, each with the name of its root
// chapter; a chapter whose parent is missing counts as a root.
QList<std::pair<ChapterNode, QString>> inTreeOrder(const QList<ChapterNode>& chapters);

// Accuracy as text: "75%", or "—" while nothing is marked.
QString percentText(int right, int marked);
// "12月13日 答题20道 正确率75%"
QString dayLine(const DayTally& day);
// "阴阳 已练3/10题 正确率67%"
QString chapterLine(const ChapterProgress& chapter);
// "连续学习3天"
QString streakLine(const StudyReport& report);
// The daily target, or why there is none.
QString targetLine(const StudyReport& report);
// "今日已完成12/40题", empty without a target.
QString progressLine(const StudyReport& report);

} // namespace StudyReportModel
