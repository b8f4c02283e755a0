// DAO: the candidate's progress as other devices exchange it.
#include "bank/DAO.h"

namespace {

// Checks for NULL before reading the text, so a column the candidate never filled comes back as
// nothing and can be told apart from a stored empty text.
std::optional<QString> held(const ResultSet& rows, const QString& column)
{
    if (rows.columnIsNull(column))
        return std::nullopt;
    return rows.stringForColumn(column);
}

} // namespace

// Returns nothing when no bank is open, the open bank is not bankPath, or the query fails or stops
// with an error. Otherwise it returns one change per held field of each question. For example, a
// row with userStatus "2", userAnswer NULL, userFav "1" and userNote NULL gives a Verdict change
// (status "2", no answer) and a Favourite change.
std::optional<QList<QuestionFieldChange>> DAO::heldProgress(const QString& bankPath)
{
    using Field = QuestionFieldChange::Field;
    const std::shared_ptr<DatabaseQueue> queue = databaseQueue();
    // The bank may have been switched since the caller chose bankPath; reading another bank's
    // progress under that path would mix the two.
    if (!queue || queue->path() != bankPath)
        return std::nullopt;
    QList<QuestionFieldChange> progress;
    bool read = false;
    if (queue)
        queue->runWithConnection([&](SqlConnection& db) {
            std::optional<ResultSet> rows = db.executeQuery(
                QStringLiteral("select queId, userStatus, userAnswer, userFav, userNote from tQue"
                               " where userStatus is not null or userAnswer is not null"
                               " or userFav is not null or userNote is not null"));
            while (rows && rows->next()) {
                const QString id = rows->stringForColumn(QStringLiteral("queId"));
                const std::optional<QString> status = held(*rows, QStringLiteral("userStatus"));
                const std::optional<QString> answer = held(*rows, QStringLiteral("userAnswer"));
                // Status and answer travel as one Verdict change, and either one alone is enough
                // to send it.
                if (status || answer)
                    progress.append({id, Field::Verdict, status, answer});
                if (const std::optional<QString> favourite = held(*rows, QStringLiteral("userFav")))
                    progress.append({id, Field::Favourite, favourite, std::nullopt});
                if (const std::optional<QString> note = held(*rows, QStringLiteral("userNote")))
                    progress.append({id, Field::Note, note, std::nullopt});
            }
            // False when the statement could not be prepared or stepping failed midway, so a list
            // cut short is never returned as complete.
            read = rows && !rows->failed();
        });
    if (!read)
        return std::nullopt;
    return progress;
}

// Under one exclusive transaction it reads the held notes of noteIds, turns them into changes
// through decide, applies them and commits. The result is a failure when the bank was switched or
// any step before the commit failed; otherwise it is what settle returns.
Result<> DAO::applyFromElsewhere(const QString& bankPath, const QStringList& noteIds,
                                 const FieldDecision& decide, const AfterWrite& settle)
{
    const std::shared_ptr<DatabaseQueue> queue = databaseQueue();
    if (!queue || queue->path() != bankPath)
        return Failure{QStringLiteral("科目已切换，这次没有同步")};
    bool committed = false;
    Result<> settled;
    queue->runWithConnection([&](SqlConnection& db) {
        // Taking the write lock up front keeps another connection from changing the notes between
        // reading them here and writing the decided changes.
        if (!db.executeUpdate(QStringLiteral("begin exclusive transaction")))
            return;
        const std::optional<QHash<QString, QString>> notesHeld =
            QuestionFieldChanges::notes(db, noteIds);
        // A positive return from apply is treated as failure, as is a failed read or commit; each
        // of these rolls back everything written since begin.
        if (!notesHeld || QuestionFieldChanges::apply(db, decide(*notesHeld)) > 0 ||
            !db.executeUpdate(QStringLiteral("commit transaction"))) {
            db.executeUpdate(QStringLiteral("rollback transaction"));
            return;
        }
        committed = true;
        // Runs only after a successful commit and still inside the connection's job, so it sees
        // the committed rows.
        settled = settle();
    });
    if (!committed)
        return Failure{QStringLiteral("题库无法写入，其他设备的进度没有保存")};
    return settled;
}
