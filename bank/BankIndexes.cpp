#include "bank/BankIndexes.h"

#include "bank/SqlConnection.h"

#include <array>

namespace BankIndexes {

namespace {

struct Index {
    const char* name;
    const char* columns;
};

constexpr std::array kIndexes{
    Index{"tCate_faid", "tCate (faid)"},
    Index{"tCateList_cateId", "tCateList (cateId)"},
    // A mock paper draws the ids of a type's groups and questions in the
    // chapters taking part without reading the groups' shared text.
    Index{"tCateList_queTypeId_cateId", "tCateList (queTypeId, cateId, cateListId)"},
    // A question looked up by id joins its group by the group's id: search
    // results, papers reopened or handed in, the review run.
    Index{"tCateList_cateListId", "tCateList (cateListId)"},
    Index{"tQue_cateListId", "tQue (cateListId)"},
    // Marking, refreshing and notes find a question by its id.
    Index{"tQue_queId", "tQue (queId)"},
    Index{"tQueOpt_queId", "tQueOpt (queId)"},
    // The study report reads every question's group without the question's text.
    Index{"tQue_cateListId_queId", "tQue (cateListId, queId)"},
};

} // namespace

QStringList statements()
{
    QStringList out;
    for (const Index& index : kIndexes)
        out.append(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2")
                       .arg(QLatin1StringView(index.name), QLatin1StringView(index.columns)));
    return out;
}

bool ensure(SqlConnection& db)
{
    QStringList names;
    for (const Index& index : kIndexes)
        names.append(QStringLiteral("'%1'").arg(QLatin1StringView(index.name)));
    std::optional<ResultSet> present = db.executeQuery(
        QStringLiteral("select count(*) from sqlite_master where type = 'index' and name in (%1)")
            .arg(names.join(QLatin1Char(','))));
    const bool complete = present && present->next() &&
                          present->stringForColumnIndex(0).toInt() == qsizetype(kIndexes.size());
    if (present)
        present->close();
    if (complete)
        return true;
    if (!db.executeUpdate(QStringLiteral("begin immediate transaction")))
        return false;
    bool ok = true;
    for (const QString& statement : statements())
        ok = ok && db.executeUpdate(statement);
    // A commit refused because a reader on another connection holds the file
    // leaves the transaction open: it is rolled back, or every later
    // transaction on this connection would fail to begin.
    if (ok && db.executeUpdate(QStringLiteral("commit transaction")))
        return true;
    db.executeUpdate(QStringLiteral("rollback transaction"));
    return false;
}

} // namespace BankIndexes
