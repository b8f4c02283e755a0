// The DAO's mock paper draw, and what the exam room reads of the bank to
// compose a default paper and to tally a handed-in one by chapter.
#include "bank/DAO.h"

#include "bank/QuestionPoints.h"
#include "bank/QuestionRows.h"
#include "bank/RandomDraw.h"
#include "records/QuestionType.h"
#include "workspace/PaperSettings.h"

namespace {

// Every chapter of the bank takes part unless the saved selection leaves it
// out, as the chapter settings screen shows it (a chapter new to the bank is
// ticked there, so it is drawn). The ids left out are bound as one value,
// each between two unit separators, so that they never become statement text.
const QString kTakesPart = QStringLiteral("instr(?, char(31) || b.cateId || char(31)) = 0");

QString leftOutValue(const QMap<QString, QString>& chapterSettings)
{
    const QStringList leftOut = PaperSettings::chaptersLeftOut(chapterSettings);
    const QChar separator(0x1F);
    return separator + leftOut.join(separator) + separator;
}

bool isSharedStemSetting(const QString& typeId)
{
    return typeId == u"3" || typeId == u"4" || typeId == u"7";
}

// The row of each of the drawn ids, in the order drawn; nothing when a
// statement fails.
template <typename Record>
std::optional<QList<Record>> readRows(SqlConnection& db, const QString& sql,
                                      const QList<SqlArguments>& drawn,
                                      const std::function<Record(const ResultSet&)>& read)
{
    QList<Record> records;
    for (const SqlArguments& ids : drawn) {
        std::optional<ResultSet> row = db.executeQuery(sql, ids);
        if (!row)
            return std::nullopt;
        if (row->next())
            records.append(read(*row));
        if (row->failed())
            return std::nullopt;
    }
    return records;
}

} // namespace

// Questions and groups are drawn by their row ids through the indexes, and
// only the rows drawn are read: sorting a type's every row at random would
// read and decrypt the whole question table for each paper.
QList<QuestionPtr> DAO::getTestQ(const QMap<QString, QString>& chapterSettings,
                                 const QMap<QString, QString>& typeSettings)
{
    QList<QuestionPtr> paper;
    // With no chapter selection saved no chapter is ticked: the paper is empty.
    const std::shared_ptr<DatabaseQueue> queue = databaseQueue();
    if (!queue || chapterSettings.isEmpty())
        return paper;
    const QString leftOut = leftOutValue(chapterSettings);

    queue->runInTransaction([&](SqlConnection& db, bool&) {
        TypeNames typeNames;
        for (auto it = typeSettings.cbegin(); it != typeSettings.cend(); ++it) {
            const QString& typeId = it.key();
            // A count that is not 0 to 999 (a settings file edited by hand,
            // say) draws nothing of its type rather than all or none of the paper.
            const int count = PaperSettings::typeCount(it.value());
            if (count == 0)
                continue;
            const SqlArguments arguments{leftOut, typeId};

            if (isSharedStemSetting(typeId)) {
                const std::optional<QList<SqlArguments>> drawn = RandomDraw::rows(
                    db,
                    QStringLiteral("select b.rowid from tCateList b where %1 and b.queTypeId = ?")
                        .arg(kTakesPart),
                    arguments, count);
                if (!drawn)
                    return;
                std::optional<QList<Question>> groups = readRows<Question>(
                    db,
                    QStringLiteral("select b.cateId,b.queTypeId,b.cateListId,b.publicQueText "
                                   "from tCateList b where b.rowid = ?"),
                    *drawn, QuestionRows::groupFromRow);
                if (!groups)
                    return;
                for (Question& group : *groups) {
                    const QuestionTypeTraits traits = questionTypeTraits(group.categoryTypeId);
                    if (!traits.loaded)
                        continue;
                    expandGroup(group, db, true, false, typeNames);
                    paper.append(group.childQArray);
                }
            } else {
                const std::optional<QList<SqlArguments>> drawn = RandomDraw::rows(
                    db,
                    QStringLiteral("select a.rowid, b.rowid from tCateList b join tQue a on "
                                   "a.cateListId = b.cateListId where %1 and b.queTypeId = ?")
                        .arg(kTakesPart),
                    arguments, count);
                if (!drawn)
                    return;
                const std::optional<QList<QuestionPtr>> questions = readRows<QuestionPtr>(
                    db,
                    QStringLiteral(
                        "select * from tQue a,tCateList b where a.rowid = ? and b.rowid = ?"),
                    *drawn,
                    [](const ResultSet& row) { return QuestionRows::fromJoinedRow(row, true); });
                if (!questions)
                    return;
                for (const QuestionPtr& question : *questions) {
                    parse(*question, db, typeNames);
                    paper.append(question);
                }
            }
        }
        QuestionPoints::attach(db, paper);
    });
    return paper;
}

QList<TypeCount> DAO::typeCounts(const QMap<QString, QString>& chapterSettings)
{
    QList<TypeCount> counts;
    forEachRow(QStringLiteral("select b.queTypeId as typeId, count(a.queId) as questions,"
                              " count(distinct b.cateListId) as groups from tCateList b"
                              " join tQue a on a.cateListId = b.cateListId where %1"
                              " group by b.queTypeId order by b.queTypeId")
                   .arg(kTakesPart),
               {leftOutValue(chapterSettings)}, [&](const ResultSet& row) {
                   counts.append({row.stringForColumn(QStringLiteral("typeId")),
                                  int(row.integerForColumnIndex(1)),
                                  int(row.integerForColumnIndex(2))});
               });
    return counts;
}

QStringList DAO::groupChapterIds()
{
    QStringList ids;
    forEachRow(QStringLiteral("select distinct cateId from tCateList"), {},
               [&](const ResultSet& row) { ids.append(row.stringForColumnIndex(0)); });
    return ids;
}

QHash<QString, GroupChapter> DAO::chaptersOfGroups(const QSet<QString>& groupIds)
{
    QHash<QString, GroupChapter> chapters;
    const std::shared_ptr<DatabaseQueue> queue = databaseQueue();
    if (!queue)
        return chapters;
    queue->runWithConnection([&](SqlConnection& db) {
        for (const QString& group : groupIds) {
            std::optional<ResultSet> rows = db.executeQuery(
                QStringLiteral("select b.cateId as chapterId, c.cateName as chapterName"
                               " from tCateList b left join tCate c on c.cateId = b.cateId"
                               " where b.cateListId = ?"),
                {group});
            if (rows && rows->next())
                chapters.insert(group, {rows->stringForColumn(QStringLiteral("chapterId")),
                                        rows->stringForColumn(QStringLiteral("chapterName"))});
        }
    });
    return chapters;
}
