// The DAO's fixed papers: the tables tPaper and tPaperQue, which older banks
// do not have. Ids are compared as text and orders cast to integers, as
// banks store them as numbers or as text.
#include "bank/DAO.h"

namespace {

// Both tables are needed; when either is missing the loaders below return empty lists instead of
// letting their queries fail.
bool hasPaperTables(SqlConnection& db)
{
    return db.hasTable(QStringLiteral("tPaper")) && db.hasTable(QStringLiteral("tPaperQue"));
}

// A positive whole number of the column, or fallback.
int number(const ResultSet& row, const QString& column, int least, int fallback)
{
    bool ok = false;
    const qint64 value = row.stringForColumn(column).trimmed().toLongLong(&ok);
    // A value that is not a whole number or lies outside least to 100000 gives the fallback:
    // minutes " 90 " gives 90, minutes "0" gives the fallback 0 since least is 1, and an empty
    // passScore gives -1.
    return ok && value >= least && value <= 100'000 ? int(value) : fallback;
}

} // namespace

// Returns an empty list when there is no queue, the queue refuses the work or the tables are
// missing; ordering by ord and id as integers puts paper 10 after paper 9.
QList<FixedPaper> DAO::fixedPapers()
{
    QList<FixedPaper> papers;
    const std::shared_ptr<DatabaseQueue> queue = databaseQueue();
    if (!queue)
        return papers;
    queue->runWithConnection([&](SqlConnection& db) {
        if (!hasPaperTables(db))
            return;
        std::optional<ResultSet> rows = db.executeQuery(QStringLiteral(
            "select p.paperId, p.name, p.year, p.unitId, p.minutes, p.passScore,"
            " (select count(*) from tPaperQue q where cast(q.paperId as text) ="
            " cast(p.paperId as text)) as questions"
            " from tPaper p order by cast(p.ord as integer), cast(p.paperId as integer)"));
        while (rows && rows->next()) {
            FixedPaper paper;
            paper.id = rows->stringForColumn(QStringLiteral("paperId"));
            paper.name = rows->stringForColumn(QStringLiteral("name"));
            paper.year = rows->stringForColumn(QStringLiteral("year"));
            paper.unitId = rows->stringForColumn(QStringLiteral("unitId"));
            paper.minutes = number(*rows, QStringLiteral("minutes"), 1, 0);
            paper.passScore = number(*rows, QStringLiteral("passScore"), 0, -1);
            paper.questions = number(*rows, QStringLiteral("questions"), 0, 0);
            papers.append(paper);
        }
    });
    return papers;
}

QStringList DAO::fixedPaperQuestionIds(const QString& paperId)
{
    QStringList ids;
    const std::shared_ptr<DatabaseQueue> queue = databaseQueue();
    if (!queue)
        return ids;
    queue->runWithConnection([&](SqlConnection& db) {
        if (!hasPaperTables(db))
            return;
        // The paper id is bound as text against the column cast to text, so a paper stored as the
        // number 7 matches "7"; ids come in integer ord order.
        std::optional<ResultSet> rows =
            db.executeQuery(QStringLiteral("select queId from tPaperQue"
                                           " where cast(paperId as text) = ?"
                                           " order by cast(ord as integer)"),
                            {paperId});
        while (rows && rows->next())
            ids.append(rows->stringForColumn(QStringLiteral("queId")));
    });
    return ids;
}
