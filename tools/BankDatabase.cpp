/*
 * Writes a BankContent into a new passphrase-keyed database and reads one back. write opens the
 * file and starts one exclusive transaction. It then runs the schema's create statements for the
 * layout, inserts every row through insertAll and commits, returning the first failure's text.
 * read first lists the tables the file holds, then reads each bank table it finds through
 * readTable, mapping columns by name into rows. Both sides use the same table and column names, so
 * each field write stores comes back in the same field.
 */
#include "tools/BankDatabase.h"

#include "bank/SqlConnection.h"
#include "tools/BankSchema.h"

#include <QFileInfo>

namespace BankDatabase {
namespace {

// Inserts the tables in a fixed order, types and chapters first and 考点 last. Once one insert
// fails, ok stays false and the && skips every later statement, so lastErrorMessage still
// describes the one that failed.
bool insertAll(SqlConnection& db, const BankContent& content)
{
    bool ok = true;
    auto insert = [&](const char* sql, const SqlArguments& arguments) {
        ok = ok && db.executeUpdate(QString::fromLatin1(sql), arguments);
    };
    for (const TypeRow& r : content.types)
        insert("insert into tQueType (queTypeId, queTypeName) values (?, ?)",
               {r.queTypeId, r.queTypeName});
    for (const ChapterRow& r : content.chapters)
        insert("insert into tCate (cateId, cateName, faid, ord) values (?, ?, ?, ?)",
               {r.cateId, r.cateName, r.faid, r.ord});
    for (const GroupRow& r : content.groups)
        insert("insert into tCateList (cateListId, cateId, queTypeId, publicQueText) "
               "values (?, ?, ?, ?)",
               {r.cateListId, r.cateId, r.queTypeId, r.publicQueText});
    for (const QuestionRow& r : content.questions)
        insert("insert into tQue (queId, cateListId, queText, answer, prompt, ord, userStatus, "
               "userAnswer, userFav, userNote) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
               {r.queId, r.cateListId, r.queText, r.answer, r.prompt, r.ord, r.userStatus,
                r.userAnswer, r.userFav, r.userNote});
    for (const OptionRow& r : content.options)
        insert("insert into tQueOpt (queId, optName, optText) values (?, ?, ?)",
               {r.queId, r.optName, r.optText});
    for (const GuideRow& r : content.guide)
        insert("insert into examOutline (title, content) values (?, ?)", {r.title, r.content});
    for (const PaperRow& r : content.papers)
        insert("insert into tPaper (paperId, name, year, unitId, minutes, passScore, ord) "
               "values (?, ?, ?, ?, ?, ?, ?)",
               {r.paperId, r.name, r.year, r.unitId, r.minutes, r.passScore, r.ord});
    for (const PaperQuestionRow& r : content.paperQuestions)
        insert("insert into tPaperQue (paperId, queId, ord) values (?, ?, ?)",
               {r.paperId, r.queId, r.ord});
    for (const PointRow& r : content.points)
        insert("insert into tQuePoint (queId, point, ord) values (?, ?, ?)",
               {r.queId, r.point, r.ord});
    return ok;
}

// Reads a whole table with select * and turns each result row into a Row with fill. A query that
// fails yields no rows rather than an error, so such a table reads the same as an empty one.
template <typename Row, typename Fill>
std::vector<Row> readTable(SqlConnection& db, const QString& table, Fill fill)
{
    std::vector<Row> rows;
    std::optional<ResultSet> result = db.executeQuery(QStringLiteral("select * from ") + table);
    while (result && result->next())
        rows.push_back(fill(*result));
    return rows;
}

} // namespace

QString write(const BankContent& content, const QString& path, const QByteArray& passphrase,
              const BankSchema::Layout& layout)
{
    // Refuses an existing path, so write never adds to or replaces a bank already there.
    if (QFileInfo::exists(path))
        return QStringLiteral("%1 exists already").arg(path);
    std::unique_ptr<SqlConnection> db = SqlConnection::open(path, passphrase);
    if (!db)
        return QStringLiteral("cannot create %1").arg(path);
    db->setShouldCacheStatements(true);
    // All tables and rows go in one exclusive transaction, committed only after every statement
    // has succeeded; each early return below leaves it uncommitted.
    if (!db->executeUpdate(QStringLiteral("begin exclusive transaction")))
        return QStringLiteral("cannot write %1: %2").arg(path, db->lastErrorMessage());
    // The layout chooses the create statements, but the inserts name fixed columns, so a layout
    // lacking any of them makes insertAll fail.
    for (const QString& statement : BankSchema::createStatements(layout)) {
        if (!db->executeUpdate(statement))
            return QStringLiteral("cannot create tables: %1").arg(db->lastErrorMessage());
    }
    if (!insertAll(*db, content))
        return QStringLiteral("cannot insert rows: %1").arg(db->lastErrorMessage());
    if (!db->executeUpdate(QStringLiteral("commit transaction")))
        return QStringLiteral("cannot commit %1: %2").arg(path, db->lastErrorMessage());
    // Closed only after a successful commit.
    db->close();
    return QString();
}

ReadResult read(const QString& path, const QByteArray& passphrase)
{
    // A missing path or a directory fails before anything is opened.
    if (!QFileInfo(path).isFile())
        return {std::nullopt, QStringLiteral("%1 does not exist").arg(path)};
    std::unique_ptr<SqlConnection> db = SqlConnection::open(path, passphrase);
    // Listing the tables is the first real read of the file. A failed open and a failed query
    // share one message naming both likely causes.
    std::optional<ResultSet> tables =
        db ? db->executeQuery(QStringLiteral("select name from sqlite_master where type = 'table'"))
           : std::nullopt;
    if (!tables)
        return {std::nullopt,
                QStringLiteral("%1 cannot be read: not a bank, or keyed with another passphrase")
                    .arg(path)};
    QStringList present;
    while (tables->next())
        present.append(tables->stringForColumnIndex(0).toLower());
    // The table list is closed before the table reads start.
    tables->close();

    BankContent content;
    const auto has = [&](const char* table) {
        return present.contains(QString::fromLatin1(table).toLower());
    };
    // Columns are taken by name rather than position, so their order in the file does not matter.
    // Tables other than the ones named below are never read.
    if (has("tCate"))
        content.chapters = readTable<ChapterRow>(*db, QStringLiteral("tCate"), [](ResultSet& r) {
            return ChapterRow{r.stringForColumn(QStringLiteral("cateId")),
                              r.stringForColumn(QStringLiteral("cateName")),
                              r.stringForColumn(QStringLiteral("faid")),
                              r.stringForColumn(QStringLiteral("ord"))};
        });
    if (has("tCateList"))
        content.groups = readTable<GroupRow>(*db, QStringLiteral("tCateList"), [](ResultSet& r) {
            return GroupRow{r.stringForColumn(QStringLiteral("cateListId")),
                            r.stringForColumn(QStringLiteral("cateId")),
                            r.stringForColumn(QStringLiteral("queTypeId")),
                            r.stringForColumn(QStringLiteral("publicQueText"))};
        });
    if (has("tQue"))
        content.questions = readTable<QuestionRow>(*db, QStringLiteral("tQue"), [](ResultSet& r) {
            return QuestionRow{r.stringForColumn(QStringLiteral("queId")),
                               r.stringForColumn(QStringLiteral("cateListId")),
                               r.stringForColumn(QStringLiteral("queText")),
                               r.stringForColumn(QStringLiteral("answer")),
                               r.stringForColumn(QStringLiteral("prompt")),
                               r.stringForColumn(QStringLiteral("ord")),
                               r.stringForColumn(QStringLiteral("userStatus")),
                               r.stringForColumn(QStringLiteral("userAnswer")),
                               r.stringForColumn(QStringLiteral("userFav")),
                               r.stringForColumn(QStringLiteral("userNote"))};
        });
    if (has("tQueOpt"))
        content.options = readTable<OptionRow>(*db, QStringLiteral("tQueOpt"), [](ResultSet& r) {
            return OptionRow{r.stringForColumn(QStringLiteral("queId")),
                             r.stringForColumn(QStringLiteral("optName")),
                             r.stringForColumn(QStringLiteral("optText"))};
        });
    if (has("tQueType"))
        content.types = readTable<TypeRow>(*db, QStringLiteral("tQueType"), [](ResultSet& r) {
            return TypeRow{r.stringForColumn(QStringLiteral("queTypeId")),
                           r.stringForColumn(QStringLiteral("queTypeName"))};
        });
    if (has("examOutline"))
        content.guide = readTable<GuideRow>(*db, QStringLiteral("examOutline"), [](ResultSet& r) {
            return GuideRow{r.stringForColumn(QStringLiteral("title")),
                            r.stringForColumn(QStringLiteral("content"))};
        });
    if (has("tPaper"))
        content.papers = readTable<PaperRow>(*db, QStringLiteral("tPaper"), [](ResultSet& r) {
            return PaperRow{r.stringForColumn(QStringLiteral("paperId")),
                            r.stringForColumn(QStringLiteral("name")),
                            r.stringForColumn(QStringLiteral("year")),
                            r.stringForColumn(QStringLiteral("unitId")),
                            r.stringForColumn(QStringLiteral("minutes")),
                            r.stringForColumn(QStringLiteral("passScore")),
                            r.stringForColumn(QStringLiteral("ord"))};
        });
    if (has("tPaperQue"))
        content.paperQuestions =
            readTable<PaperQuestionRow>(*db, QStringLiteral("tPaperQue"), [](ResultSet& r) {
                return PaperQuestionRow{r.stringForColumn(QStringLiteral("paperId")),
                                        r.stringForColumn(QStringLiteral("queId")),
                                        r.stringForColumn(QStringLiteral("ord"))};
            });
    if (has("tQuePoint"))
        content.points = readTable<PointRow>(*db, QStringLiteral("tQuePoint"), [](ResultSet& r) {
            return PointRow{r.stringForColumn(QStringLiteral("queId")),
                            r.stringForColumn(QStringLiteral("point")),
                            r.stringForColumn(QStringLiteral("ord"))};
        });
    return {std::move(content), QString()};
}

} // namespace BankDatabase
