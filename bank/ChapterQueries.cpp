// The DAO's chapter tree, per-chapter counts, answer card, settings lists,
// guide and search.
//
// Banks come with INTEGER, TEXT or undeclared columns, and with values stored
// as numbers or as text. Where a query orders by or compares a number, it
// casts the column to an integer, so that "1008" sorts after "2" and "7" is
// below 10000 whatever the column holds; a NULL flag stays NULL (not done).
#include "bank/DAO.h"

#include "bank/QuestionPoints.h"
#include "bank/QuestionRows.h"
#include "bank/UserStatus.h"
#include "records/DisplayGroups.h"

#include <algorithm>

namespace {

// Rows skipped for each search page: page n starts at table row n × 200.
constexpr int kSearchPageRows = 200;

// Only name and id are filled in; the callers that need counts set them afterwards.
CategoryDTOPtr chapterFromRow(const ResultSet& row)
{
    auto chapter = std::make_shared<CategoryDTO>();
    chapter->categoryName = row.stringForColumn(QStringLiteral("cateName"));
    chapter->categoryId = row.stringForColumn(QStringLiteral("cateId"));
    return chapter;
}

} // namespace

// Runs the query on the queue's connection and hands each row to readRow. With no queue, or with a
// statement that fails, nothing is read and no error is reported.
void DAO::forEachRow(const QString& sql, const SqlArguments& arguments,
                     const std::function<void(const ResultSet&)>& readRow)
{
    const std::shared_ptr<DatabaseQueue> queue = databaseQueue();
    if (!queue)
        return;
    queue->runWithConnection([&](SqlConnection& db) {
        std::optional<ResultSet> rows = db.executeQuery(sql, arguments);
        while (rows && rows->next())
            readRow(*rows);
    });
}

QList<CategoryDTOPtr> DAO::getCategoryWithID(const QString& parentId)
{
    QList<CategoryDTOPtr> chapters;
    // Parent id "0" gives the top-level chapters, as CategoryModel::firstCategory asks.
    forEachRow(QStringLiteral("select * from tCate where faid = ? order by cast(ord as integer) "),
               {parentId}, [&](const ResultSet& row) { chapters.append(chapterFromRow(row)); });
    return chapters;
}

// One statement per chapter, all in one transaction; the first statement that
// cannot run leaves the remaining chapters as they were.
void DAO::countEach(const QList<CategoryDTOPtr>& chapters, const QString& sql, int parameters,
                    void (*fill)(CategoryDTO&, const ResultSet&))
{
    const std::shared_ptr<DatabaseQueue> queue = databaseQueue();
    if (!queue)
        return;
    // All the per-chapter queries run on one connection inside one transaction. Nothing is
    // written, and the commit flag is left as passed.
    queue->runInTransaction([&](SqlConnection& db, bool&) {
        for (const CategoryDTOPtr& chapter : chapters) {
            // Every placeholder receives the chapter id. With 2 parameters the statement sees (id,
            // id), which is what the two subqueries of the LearningRecord count need.
            const SqlArguments arguments(size_t(parameters), chapter->categoryId);
            std::optional<ResultSet> rows = db.executeQuery(sql, arguments);
            if (!rows)
                return;
            // fill runs only when a row comes back, so a chapter without one keeps whatever counts
            // it had.
            if (rows->next())
                fill(*chapter, *rows);
        }
    });
}

void DAO::getNumber(const QList<CategoryDTOPtr>& chapters, PracticeMode mode)
{
    // LearningRecord fills both the total and the count of done questions; every other mode fills
    // only the total.
    if (mode == PracticeMode::LearningRecord) {
        countEach(
            chapters,
            QStringLiteral("select * from (select count(a.queId)totalnum from tQue a,tCateList b "
                           "where a.cateListId = b.cateListId and cateId = ? )a,(select "
                           "count(a.queId)currentAmount from tQue a,tCateList b where a.cateListId "
                           "= b.cateListId and b.cateId = ? and %1 )b ")
                .arg(UserStatus::isDone(QStringLiteral("a.userStatus"))),
            2, [](CategoryDTO& chapter, const ResultSet& row) {
                // Both counts come from one row, because each subquery yields a single row and
                // they are cross-joined.
                chapter.qAmount = int(row.integerForColumn(QStringLiteral("totalnum")));
                chapter.currentAmount = int(row.integerForColumn(QStringLiteral("currentAmount")));
            });
        return;
    }
    countEach(
        chapters,
        QStringLiteral("select count(a.queId)totalnum from tQue a,tCateList b where a.cateListId "
                       "= b.cateListId and cateId = ? "),
        1, [](CategoryDTO& chapter, const ResultSet& row) {
            chapter.qAmount = int(row.integerForColumn(QStringLiteral("totalnum")));
        });
}

namespace {

void fillTotal(CategoryDTO& chapter, const ResultSet& row)
{
    chapter.qAmount = int(row.integerForColumn(QStringLiteral("totalnum")));
}

} // namespace

void DAO::collectNumber(const QList<CategoryDTOPtr>& chapters)
{
    countEach(
        chapters,
        QStringLiteral("select count(*) totalnum from tQue  c, tCateList a where a.cateListId = "
                       "c.cateListId and a.cateId = ? and c.userFav = '1' "),
        1, fillTotal);
}

void DAO::errorNumber(const QList<CategoryDTOPtr>& chapters)
{
    countEach(
        chapters,
        QStringLiteral("select count(*) totalnum from tQue  c, tCateList a where a.cateListId = "
                       "c.cateListId and a.cateId = ? and %1 ")
            .arg(UserStatus::isWrong(QStringLiteral("c.userStatus"))),
        1, fillTotal);
}

void DAO::noteNumber(const QList<CategoryDTOPtr>& chapters)
{
    countEach(
        chapters,
        QStringLiteral("select count(*) totalnum from tQue  c, tCateList a where a.cateListId = "
                       "c.cateListId and a.cateId = ? and length(c.userNote)> 0"),
        1, fillTotal);
}

void DAO::getRecord(const QList<CategoryDTOPtr>& chapters)
{
    countEach(chapters,
              QStringLiteral(
                  "select *from (select count(a.queId)totalcount from tQue a,tCate b,tCateList "
                  "c where b.cateId = c.cateId and c.cateListId = a.cateListId and "
                  "%1 and b.cateId = ? )a ,(select "
                  "count(a.queId)errorcount "
                  "from tQue a,tCate b,tCateList c where b.cateId = c.cateId and c.cateListId "
                  "= a.cateListId and %2 and b.cateId = ? )")
                  .arg(UserStatus::isDone(QStringLiteral("a.userStatus")),
                       UserStatus::isWrong(QStringLiteral("a.userStatus"))),
              2, [](CategoryDTO& chapter, const ResultSet& row) {
                  // cdNumber takes the count of wrong answers and ydNumber the count of done
                  // questions, for the same chapter id bound twice.
                  chapter.cdNumber = int(row.integerForColumn(QStringLiteral("errorcount")));
                  chapter.ydNumber = int(row.integerForColumn(QStringLiteral("totalcount")));
              });
}

QList<QuestionPtr> DAO::getCategoryTip(const QString& chapterId)
{
    QList<QuestionPtr> questions;
    // Every row is read and the result closed before parse runs further queries on the same
    // connection. The type names are shared by all of the chapter's questions.
    withQuestionConnection([&](SqlConnection& db, TypeNames& typeNames) {
        std::optional<ResultSet> rows = db.executeQuery(
            QStringLiteral("select *from tQue a,tCateList b where a.cateListId = b.cateListId and "
                           "b.cateId = ? order by cast(a.ord as integer) "),
            {chapterId});
        if (!rows)
            return;
        while (rows->next()) {
            QuestionPtr question = QuestionRows::fromJoinedRow(*rows, true);
            // medicalId takes column 0, which is tQue's first column in this select *.
            question->medicalId = rows->stringForColumnIndex(0);
            question->iStatus =
                UserStatus::stateOf(rows->stringForColumn(QStringLiteral("userStatus")));
            questions.append(question);
        }
        rows->close();
        for (const QuestionPtr& question : questions)
            parse(*question, db, typeNames);
    });
    // Numbering runs on the whole list after the connection is released.
    numberDisplayGroups(questions);
    return questions;
}

QList<CategoryTypePtr> DAO::categoryType()
{
    QList<CategoryTypePtr> types;
    // DISTINCT lists each type used by any group only once, with its name, in numeric type id
    // order.
    forEachRow(
        QStringLiteral("select DISTINCT (a.queTypeId),b.queTypeName from tCateList a,tQueType b "
                       "where a.queTypeId = b.queTypeId ORDER BY cast(a.queTypeId as integer) "),
        {}, [&](const ResultSet& row) {
            auto type = std::make_shared<CategoryType>();
            type->typeId = row.stringForColumn(QStringLiteral("queTypeId"));
            type->typeName = row.stringForColumn(QStringLiteral("queTypeName"));
            types.append(type);
        });
    return types;
}

QList<CategoryDTOPtr> DAO::getAllCategory()
{
    QList<CategoryDTOPtr> chapters;
    // Because the joins are inner, only chapters holding at least one question appear; amount is
    // that chapter's question count.
    forEachRow(QStringLiteral("select a.cateListId,a.cateId,e.cateName,count(a.cateId)amount from "
                              "(select * from tQue ) d, tCateList a,tCate e where a.cateListId = "
                              "d.cateListId  and e.cateId = a.cateId group by a.cateId "),
               {}, [&](const ResultSet& row) {
                   CategoryDTOPtr chapter = chapterFromRow(row);
                   chapter->qAmount = int(row.integerForColumn(QStringLiteral("amount")));
                   chapters.append(chapter);
               });
    return chapters;
}

QList<std::pair<QString, QString>> DAO::questionChapters()
{
    QList<std::pair<QString, QString>> pairs;
    // One (question id, chapter id) pair for each row of the question–group join, in no set order.
    forEachRow(QStringLiteral("select a.queId, b.cateId from tQue a, tCateList b"
                              " where a.cateListId = b.cateListId"),
               {}, [&](const ResultSet& row) {
                   pairs.append({row.stringForColumnIndex(0), row.stringForColumnIndex(1)});
               });
    return pairs;
}

QList<std::pair<QString, bool>> DAO::chapterVerdicts(const QString& chapterId)
{
    QList<std::pair<QString, bool>> verdicts;
    forEachRow(
        QStringLiteral("select c.queId, (%1) wrong from tQue c, tCateList a"
                       " where a.cateListId = c.cateListId and a.cateId = ?")
            .arg(UserStatus::isWrong(QStringLiteral("c.userStatus"))),
        {chapterId}, [&](const ResultSet& row) {
            // Column 1 is the isWrong expression for that row; any non-zero value reads as wrong.
            verdicts.append({row.stringForColumnIndex(0), row.integerForColumnIndex(1) != 0});
        });
    return verdicts;
}

QList<ChapterNode> DAO::chapterOutline()
{
    QList<ChapterNode> chapters;
    // A flat list; the tree comes from each entry's faid.
    forEachRow(QStringLiteral("select cateId, cateName, faid from tCate"
                              " order by cast(ord as integer), cast(cateId as integer)"),
               {}, [&](const ResultSet& row) {
                   chapters.append({row.stringForColumn(QStringLiteral("cateId")),
                                    row.stringForColumn(QStringLiteral("cateName")),
                                    row.stringForColumn(QStringLiteral("faid"))});
               });
    return chapters;
}

QList<GuideSection> DAO::getGuideArr()
{
    QList<GuideSection> sections;
    // A repeated title keeps the position of its first section and the content of its last.
    // Example: rows (A,x), (B,y), (A,z) give [A:z, B:y].
    forEachRow(QStringLiteral("select * from examOutline "), {}, [&](const ResultSet& row) {
        const GuideSection section{row.stringForColumn(QStringLiteral("title")),
                                   row.stringForColumn(QStringLiteral("content"))};
        auto same = std::find_if(sections.begin(), sections.end(),
                                 [&](const GuideSection& s) { return s.title == section.title; });
        if (same == sections.end())
            sections.append(section);
        else
            same->content = section.content;
    });
    return sections;
}

QList<CategoryDTOPtr> DAO::getTotalCategory(const QString& likePattern)
{
    QList<CategoryDTOPtr> chapters;
    // likePattern is bound as given, so any wildcards are the caller's. Only chapters whose faid
    // casts below 10000 can match.
    forEachRow(QStringLiteral(
                   "select * from tCate where cast(faid as integer) < 10000 and cateName like ?"),
               {likePattern}, [&](const ResultSet& row) { chapters.append(chapterFromRow(row)); });
    return chapters;
}

// One pass over the question table in table order, from row firstPage × 200 on,
// stopping at the fiftieth match. instr() is a plain case-sensitive substring
// test on the UTF-8 text, the same test as QString::contains.
QStringList DAO::getQuestionBy(int firstPage, const QString& keyword)
{
    QStringList ids;
    const std::shared_ptr<DatabaseQueue> queue = databaseQueue();
    // A missing queue or an empty keyword gives no ids without running a query.
    if (!queue || keyword.isEmpty())
        return ids;
    queue->runInTransaction([&](SqlConnection& db, bool&) {
        std::optional<ResultSet> rows = db.executeQuery(
            QStringLiteral("select queId from (select queId, queText from tQue limit -1 offset ?) "
                           "where instr(queText, ?) > 0 limit ?"),
            {qint64(std::max(firstPage, 0)) * kSearchPageRows, keyword, qint64(kSearchLimit)});
        while (rows && rows->next())
            ids.append(rows->stringForColumn(QStringLiteral("queId")));
    });
    return ids;
}

QStringList DAO::questionsHolding(const QStringList& questionIds, const QString& keyword)
{
    QStringList holding;
    const std::shared_ptr<DatabaseQueue> queue = databaseQueue();
    if (!queue || keyword.isEmpty())
        return holding;
    queue->runInTransaction([&](SqlConnection& db, bool&) {
        // One lookup per id. The first one that fails stops the loop, and the ids found so far are
        // returned.
        for (const QString& id : questionIds) {
            std::optional<ResultSet> rows = db.executeQuery(
                QStringLiteral("select 1 from tQue where queId = ? and instr(queText, ?) > 0"),
                {id, keyword});
            if (!rows)
                return;
            if (rows->next())
                holding.append(id);
            // Each result is closed before the next query, so only one statement is open on the
            // connection at a time.
            rows->close();
        }
    });
    return holding;
}

QList<QuestionPtr> DAO::getQuestionBySearchResult(const QStringList& questionIds)
{
    QList<QuestionPtr> questions;
    const std::shared_ptr<DatabaseQueue> queue = databaseQueue();
    if (!queue)
        return questions;
    queue->runInTransaction([&](SqlConnection& db, bool&) {
        // One TypeNames is shared by every id looked up in this transaction.
        TypeNames typeNames;
        for (const QString& id : questionIds) {
            std::optional<ResultSet> rows = db.executeQuery(
                QStringLiteral("select a.*,b.* from tQue a,tCateList b where a.cateListId = "
                               "b.cateListId and a.queId = ? "),
                {id});
            if (!rows)
                return;
            QList<QuestionPtr> found;
            // An id found in several groups, or repeated in the list, yields one question per
            // match in list order; an unknown id adds nothing.
            while (rows->next())
                found.append(QuestionRows::fromJoinedRow(*rows, true));
            rows->close();
            for (const QuestionPtr& question : found) {
                parse(*question, db, typeNames);
                questions.append(question);
            }
        }
        // Point tags are attached in one pass after all questions are parsed. A failed lookup
        // returns before this line, so the questions gathered so far get no tags.
        QuestionPoints::attach(db, questions);
    });
    return questions;
}
