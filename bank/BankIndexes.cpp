#include "bank/BankIndexes.h"

#include "bank/SqlConnection.h"

namespace BankIndexes {

QStringList statements()
{
    return {
        QStringLiteral("CREATE INDEX IF NOT EXISTS tCate_faid ON tCate (faid)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS tCateList_cateId ON tCateList (cateId)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS tQue_cateListId ON tQue (cateListId)"),
        // Marking, refreshing and notes find a question by its id.
        QStringLiteral("CREATE INDEX IF NOT EXISTS tQue_queId ON tQue (queId)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS tQueOpt_queId ON tQueOpt (queId)"),
        // The study report reads every question's group without the question's text.
        QStringLiteral(
            "CREATE INDEX IF NOT EXISTS tQue_cateListId_queId ON tQue (cateListId, queId)"),
    };
}

bool ensure(SqlConnection& db)
{
    std::optional<ResultSet> present = db.executeQuery(
        QStringLiteral("select count(*) from sqlite_master where type = 'index' and name in "
                       "('tCate_faid', 'tCateList_cateId', 'tQue_cateListId', 'tQue_queId', "
                       "'tQueOpt_queId', 'tQue_cateListId_queId')"));
    const bool complete = present && present->next() &&
                          present->stringForColumnIndex(0).toInt() == statements().size();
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
