/*
 * Builds the chapter and type settings of a mock paper and draws it from the bank. settingsFor
 * takes the saved settings when makesPaper accepts them; otherwise it takes the chapters of one
 * unit (from units) or of the whole bank, and defaultTypeSettings spreads the question count over
 * objectiveStock. draw or fixedPaper then reads the questions through the DAO, keeps only
 * objective types and numbers their display groups. minutesFor, fixedMinutes and fixedPassScore
 * give the time and the pass line.
 */
#include "prep/MockPaper.h"

#include "prep/PaperMarking.h"
#include "prep/UserStore.h"
#include "records/DisplayGroups.h"
#include "records/QuestionType.h"

#include <algorithm>
#include <cmath>

namespace MockPaper {

StringDictionary defaultTypeSettings(const QList<TypeStock>& stock, int total)
{
    int all = 0;
    for (const TypeStock& type : stock)
        all += type.questions;
    // A zero or negative total, or an empty stock, returns empty settings here, which also keeps
    // all above zero for the division below.
    const int wanted = std::min(total, all);
    StringDictionary settings;
    if (wanted <= 0)
        return settings;

    struct Share {
        const TypeStock* type;
        int questions;
        double remainder;
    };
    QList<Share> shares;
    int given = 0;
    for (const TypeStock& type : stock) {
        // Largest-remainder split, e.g. stocks 5, 3 and 2 with wanted 4: exact shares 2.0, 1.2 and
        // 0.8 floor to 2, 1 and 0, leaving one question, which goes to the 0.8 remainder, giving
        // 2, 1 and 1.
        const double exact = double(wanted) * type.questions / all;
        const int whole = int(std::floor(exact));
        shares.append({&type, whole, exact - whole});
        given += whole;
    }
    QList<Share*> byRemainder;
    for (Share& share : shares)
        byRemainder.append(&share);
    // stable_sort keeps the stock order among equal remainders, so a tie goes to the type listed
    // first.
    std::stable_sort(byRemainder.begin(), byRemainder.end(),
                     [](const Share* a, const Share* b) { return a->remainder > b->remainder; });
    // Each type gets at most one extra question: every floor loses less than one, so fewer
    // questions are left over than there are types.
    for (qsizetype i = 0; given < wanted && i < byRemainder.size(); ++i, ++given)
        ++byRemainder[i]->questions;

    for (const Share& share : std::as_const(shares)) {
        // A type whose share comes to nothing is left out of the settings entirely.
        if (share.questions <= 0)
            continue;
        int count = share.questions;
        // Turns a question share into groups at the type's average group size, e.g. 30 questions
        // in 10 groups with a share of 7 gives round(7 / 3) = 2 groups, clamped to 1..10; max(1,
        // groups) keeps the division defined.
        if (questionTypeTraits(share.type->typeId).sharedStem && share.type->questions > 0) {
            const double perGroup = double(share.type->questions) / std::max(1, share.type->groups);
            count = std::clamp(int(std::lround(share.questions / perGroup)), 1,
                               std::max(1, share.type->groups));
        }
        settings.insert(share.type->typeId, QString::number(count));
    }
    return settings;
}

// A chapter is a root when its parent is "0", empty or not in the outline; each root then gathers
// its descendants through the parent-to-children map.
QList<Unit> units(const QList<ChapterNode>& outline)
{
    QSet<QString> ids;
    QMultiHash<QString, QString> children;
    for (const ChapterNode& chapter : outline) {
        ids.insert(chapter.id);
        children.insert(chapter.parentId, chapter.id);
    }
    QList<Unit> found;
    for (const ChapterNode& chapter : outline) {
        if (chapter.parentId != u"0" && !chapter.parentId.isEmpty() &&
            ids.contains(chapter.parentId))
            continue;
        Unit unit{chapter.id, chapter.name, {chapter.id}};
        // A chapter is taken once, so a loop in a damaged tree ends.
        for (QStringList below{chapter.id}; !below.isEmpty();) {
            for (const QString& child : children.values(below.takeLast())) {
                if (!unit.chapterIds.contains(child)) {
                    unit.chapterIds.insert(child);
                    below.append(child);
                }
            }
        }
        found.append(unit);
    }
    return found;
}

// E.g. 150 minutes for 120 questions and a paper of 50 gives (7500 + 119) / 120 = 63; zero
// questions gives the one-minute floor.
int minutesFor(int fullMinutes, int questions)
{
    if (questions >= kDefaultQuestions)
        return fullMinutes;
    // Integer ceiling of fullMinutes * questions / kDefaultQuestions, at least a minute.
    return std::max(1, (fullMinutes * std::max(questions, 0) + kDefaultQuestions - 1) /
                           kDefaultQuestions);
}

QList<TypeStock> objectiveStock(DAO& dao, const StringDictionary& chapters)
{
    QList<TypeStock> stock;
    for (const TypeCount& type : dao.typeCounts(chapters)) {
        if (questionTypeTraits(type.typeId).objective)
            stock.append(type);
    }
    return stock;
}

StringDictionary allChapters(DAO& dao)
{
    StringDictionary chapters;
    for (const QString& id : dao.groupChapterIds())
        chapters.insert(id, QStringLiteral("1"));
    return chapters;
}

StringDictionary chaptersOf(DAO& dao, const Unit& unit)
{
    StringDictionary chapters;
    for (const QString& id : dao.groupChapterIds())
        chapters.insert(id,
                        unit.chapterIds.contains(id) ? QStringLiteral("1") : QStringLiteral("0"));
    return chapters;
}

SavedSettings savedSettings(DBPathModel& settings)
{
    return {settings.typeSetDic(), settings.categoryDic()};
}

namespace {

// Only checks that type settings exist and are non-empty; the counts themselves are not read.
bool givesCounts(const SavedSettings& saved)
{
    return saved.types && !saved.types->isEmpty();
}

} // namespace

// The chapter settings must mark at least one chapter other than "0"; a setting saved with every
// chapter "0", or none at all, leaves the default paper to stand in.
bool makesPaper(const SavedSettings& saved)
{
    return givesCounts(saved) && saved.chapters &&
           std::any_of(saved.chapters->cbegin(), saved.chapters->cend(),
                       [](const QString& taken) { return taken != u"0"; });
}

Settings settingsFor(const SavedSettings& saved, DAO& dao, const Unit& unit)
{
    // Saved settings pass through unchanged with no unit; otherwise the default paper is built,
    // and givesCounts marks saved counts that came without a chapter.
    if (makesPaper(saved))
        return {*saved.chapters, *saved.types, true, {}, false};
    const StringDictionary chapters = unit.id.isEmpty() ? allChapters(dao) : chaptersOf(dao, unit);
    // The default total is kDefaultQuestions, so at most 120 questions are shared out.
    return {chapters, defaultTypeSettings(objectiveStock(dao, chapters)), false, unit,
            givesCounts(saved)};
}

QList<QuestionPtr> fixedPaper(DAO& dao, const FixedPaper& paper)
{
    QList<QuestionPtr> questions;
    // The questions keep the paper's own order; subjective ones are dropped before numbering, so
    // the display groups cover only the questions that are shown.
    for (const QuestionPtr& question :
         dao.getQuestionBySearchResult(dao.fixedPaperQuestionIds(paper.id))) {
        if (questionTypeTraits(question->categoryTypeId).objective)
            questions.append(question);
    }
    numberDisplayGroups(questions);
    return questions;
}

// A paper with no minutes of its own (0 or less) gets 150 scaled to its length, e.g. 60 questions
// gives 75; either value is then clamped to 1..kMostMinutes.
int fixedMinutes(const FixedPaper& paper, int questions)
{
    // The store keeps no sitting longer than the exam room's longest.
    return std::clamp(paper.minutes > 0 ? paper.minutes : minutesFor(kDefaultMinutes, questions), 1,
                      ExamRoomSettings::kMostMinutes);
}

// A stored pass score of 0 or more wins, capped at the question count since each question is one
// point; a negative one falls back to the percent.
int fixedPassScore(const FixedPaper& paper, int questions, int passPercent)
{
    if (paper.passScore >= 0)
        return std::min(paper.passScore, questions);
    return PaperMarking::passLine(questions, passPercent);
}

QList<QuestionPtr> draw(DAO& dao, const Settings& settings)
{
    QList<QuestionPtr> paper;
    // Whatever getTestQ returns is filtered to objective types before the display groups are
    // numbered.
    for (const QuestionPtr& question : dao.getTestQ(settings.chapters, settings.types)) {
        if (!questionTypeTraits(question->categoryTypeId).objective)
            continue;
        paper.append(question);
    }
    numberDisplayGroups(paper);
    return paper;
}

} // namespace MockPaper
