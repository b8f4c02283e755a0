/*
 * Copies progress between two bank files by question id. carry opens both files with cached keys
 * and reads every touched row of the old tQue into memory before writing anything. It then applies
 * one UPDATE per row inside an exclusive transaction on the new bank, and rolls back at the first
 * statement that fails.
 */
#include "bank/BankUserData.h"

#include "bank/BankKeyCache.h"
#include "bank/SqlConnection.h"

#include <vector>

namespace BankUserData {

bool carry(const QString& oldBankPath, const QString& newBankPath, const QByteArray& passphrase)
{
    std::unique_ptr<SqlConnection> from =
        SqlConnection::open(oldBankPath, BankKeyCache::keyFor(oldBankPath, passphrase));
    std::unique_ptr<SqlConnection> to =
        SqlConnection::open(newBankPath, BankKeyCache::keyFor(newBankPath, passphrase));
    if (!from || !to)
        return false;
    std::optional<ResultSet> rows = from->executeQuery(
        QStringLiteral("select queId, userStatus, userAnswer, userFav, userNote from tQue where "
                       "userStatus is not null "
                       "or userAnswer is not null or userFav is not null or userNote is not null"));
    if (!rows)
        return false;
    // Values follow the order of the placeholders in the UPDATE below: the four user columns
    // first, then queId for the where clause.
    std::vector<SqlArguments> updates;
    while (rows->next()) {
        updates.push_back({rows->stringForColumn(QStringLiteral("userStatus")),
                           rows->stringForColumn(QStringLiteral("userAnswer")),
                           rows->stringForColumn(QStringLiteral("userFav")),
                           rows->stringForColumn(QStringLiteral("userNote")),
                           rows->stringForColumn(QStringLiteral("queId"))});
    }
    if (rows->failed())
        return false;
    // Statement caching is turned on because the same UPDATE text runs once for every touched
    // question.
    to->setShouldCacheStatements(true);
    if (!to->executeUpdate(QStringLiteral("begin exclusive transaction")))
        return false;
    for (const SqlArguments& update : updates) {
        // An id missing from the new bank updates no row and is not an error, so progress on
        // questions that were removed is dropped.
        if (!to->executeUpdate(
                QStringLiteral("update tQue set userStatus = ?, userAnswer = ?, userFav = ?, "
                               "userNote = ? where queId = ?"),
                update)) {
            to->executeUpdate(QStringLiteral("rollback transaction"));
            return false;
        }
    }
    // A refused commit returns false.
    return to->executeUpdate(QStringLiteral("commit transaction"));
}

} // namespace BankUserData
