#include "bank/BankIndexes.h"

#include "bank/SqlConnection.h"

#include <array>
#include <optional>
#include <vector>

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

// Indexes on tables that banks made before them lack: each is made when its
// table is there. Every question list reads its 考点 tags by question id.
struct OptionalIndex {
    const char* table;
    Index index;
};
constexpr std::array kOptionalIndexes{
    OptionalIndex{"tQuePoint", Index{"tQuePoint_queId", "tQuePoint (queId)"}},
};

QString statement(const Index& index)
{
    return QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2")
        .arg(QLatin1StringView(index.name), QLatin1StringView(index.columns));
}

// The indexes the bank's tables take: all fixed ones, and the optional ones
// whose table it has.
std::vector<Index> indexesFor(SqlConnection& db)
{
    std::vector<Index> indexes(kIndexes.begin(), kIndexes.end());
    for (const OptionalIndex& optional : kOptionalIndexes) {
        if (db.hasTable(QString::fromLatin1(optional.table)))
            indexes.push_back(optional.index);
    }
    return indexes;
}

} // namespace

QStringList statements()
{
    QStringList out;
    for (const Index& index : kIndexes)
        out.append(statement(index));
    for (const OptionalIndex& optional : kOptionalIndexes)
        out.append(statement(optional.index));
    return out;
}

bool ensure(SqlConnection& db)
{
    const std::vector<Index> indexes = indexesFor(db);
    QStringList names;
    for (const Index& index : indexes)
        names.append(QStringLiteral("'%1'").arg(QLatin1StringView(index.name)));
    std::optional<ResultSet> present = db.executeQuery(
        QStringLiteral("select count(*) from sqlite_master where type = 'index' and name in (%1)")
            .arg(names.join(QLatin1Char(','))));
    const bool complete = present && present->next() &&
                          present->stringForColumnIndex(0).toInt() == qsizetype(indexes.size());
    if (present)
        present->close();
    if (complete)
        return true;
    if (!db.executeUpdate(QStringLiteral("begin immediate transaction")))
        return false;
    bool ok = true;
    for (const Index& index : indexes)
        ok = ok && db.executeUpdate(statement(index));
    // A commit refused because a reader on another connection holds the file
    // leaves the transaction open: it is rolled back, or every later
    // transaction on this connection would fail to begin.
    if (ok && db.executeUpdate(QStringLiteral("commit transaction")))
        return true;
    db.executeUpdate(QStringLiteral("rollback transaction"));
    return false;
}

} // namespace BankIndexes
