/*
 * Tracks changes to the progress columns of tQue through a temp table and triggers that watch()
 * creates on the connection: each update that changes a watched column appends a row with an
 * increasing seq. take() reads those rows in seq order and clears them. apply() writes changes
 * made elsewhere and then clears the rows its own updates added; changes not yet taken when it
 * runs are cleared as well. notes() reads the notes the bank currently holds.
 */
#include "bank/QuestionFieldChanges.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcFieldChanges, "orvane.bank.changes")

namespace QuestionFieldChanges {

namespace {

using Field = QuestionFieldChange::Field;

// Temp objects belong to the connection: the bank file never sees them.
const char* const kWatchStatements[] = {
    "create temp table if not exists questionFieldChange ("
    " seq integer primary key, queId, field text not null, value, answer)",
    "create temp trigger if not exists questionVerdictChanged after update of userStatus, "
    "userAnswer on tQue when old.userStatus is not new.userStatus or "
    "old.userAnswer is not new.userAnswer begin insert into questionFieldChange (queId, field, "
    "value, answer) values (new.queId, 'verdict', new.userStatus, new.userAnswer); end",
    "create temp trigger if not exists questionFavouriteChanged after update of userFav on tQue "
    "when old.userFav is not new.userFav begin insert into questionFieldChange (queId, field, "
    "value) values (new.queId, 'favourite', new.userFav); end",
    "create temp trigger if not exists questionNoteChanged after update of userNote on tQue "
    "when old.userNote is not new.userNote begin insert into questionFieldChange (queId, field, "
    "value) values (new.queId, 'note', new.userNote); end",
};

// A row whose field is none of these is skipped by take().
std::optional<Field> fieldNamed(const QString& name)
{
    if (name == u"verdict")
        return Field::Verdict;
    if (name == u"favourite")
        return Field::Favourite;
    if (name == u"note")
        return Field::Note;
    return std::nullopt;
}

// A SQL NULL becomes nothing, kept apart from empty text.
std::optional<QString> textOrNothing(const ResultSet& rows, const QString& column)
{
    if (rows.columnIsNull(column))
        return std::nullopt;
    return rows.stringForColumn(column);
}

// An absent value binds a null QString; a present one that is itself a null QString binds an empty
// one instead, so a present value never binds as null.
SqlValue bound(const std::optional<QString>& text)
{
    return text ? SqlValue(text->isNull() ? QStringLiteral("") : *text) : SqlValue(QString());
}

} // namespace

bool watch(SqlConnection& db)
{
    // The table is created before the triggers that insert into it; "if not exists" makes a second
    // call on the same connection harmless, and a failure stops the loop, leaving earlier
    // statements in force.
    for (const char* statement : kWatchStatements) {
        if (!db.executeUpdate(QString::fromLatin1(statement))) {
            qCWarning(lcFieldChanges)
                << "cannot watch progress on" << db.path() << db.lastErrorMessage();
            return false;
        }
    }
    return true;
}

QList<QuestionFieldChange> take(SqlConnection& db)
{
    QList<QuestionFieldChange> changes;
    std::optional<ResultSet> rows = db.executeQuery(QStringLiteral(
        "select queId, field, value, answer from temp.questionFieldChange order by seq"));
    if (!rows)
        return changes;
    while (rows->next()) {
        const std::optional<Field> field =
            fieldNamed(rows->stringForColumn(QStringLiteral("field")));
        if (!field)
            continue;
        changes.append({rows->stringForColumn(QStringLiteral("queId")), *field,
                        textOrNothing(*rows, QStringLiteral("value")),
                        *field == Field::Verdict ? textOrNothing(*rows, QStringLiteral("answer"))
                                                 : std::nullopt});
    }
    // The result set is closed before the delete, so no read of the table is left open; with no
    // change taken the table is left as it is.
    rows->close();
    if (!changes.isEmpty())
        db.executeUpdate(QStringLiteral("delete from temp.questionFieldChange"));
    return changes;
}

int apply(SqlConnection& db, const QList<QuestionFieldChange>& changes)
{
    int refused = 0;
    // Each change is a separate update; one that matches no row still succeeds, so only a failing
    // statement counts, e.g. three changes with one failing give 1.
    for (const QuestionFieldChange& change : changes) {
        bool written = false;
        switch (change.field) {
        case Field::Verdict:
            written = db.executeUpdate(
                QStringLiteral("update tQue set userStatus = ?, userAnswer = ? where queId = ?"),
                {bound(change.value), bound(change.answer), change.questionId});
            break;
        case Field::Favourite:
            written =
                db.executeUpdate(QStringLiteral("update tQue set userFav = ? where queId = ?"),
                                 {bound(change.value), change.questionId});
            break;
        case Field::Note:
            written =
                db.executeUpdate(QStringLiteral("update tQue set userNote = ? where queId = ?"),
                                 {bound(change.value), change.questionId});
            break;
        }
        if (!written)
            ++refused;
    }
    // What arrived from elsewhere is not this device's to send.
    db.executeUpdate(QStringLiteral("delete from temp.questionFieldChange"));
    return refused;
}

std::optional<QHash<QString, QString>> notes(SqlConnection& db, const QStringList& questionIds)
{
    QHash<QString, QString> held;
    // An id already found with a note is not read again; one without a note is queried each time
    // it appears. failed() after next() tells a read error from an empty result.
    for (const QString& id : questionIds) {
        if (held.contains(id))
            continue;
        std::optional<ResultSet> rows = db.executeQuery(
            QStringLiteral("select userNote from tQue where queId = ? and userNote <> ''"), {id});
        if (!rows)
            return std::nullopt;
        if (rows->next())
            held.insert(id, rows->stringForColumnIndex(0));
        if (rows->failed())
            return std::nullopt;
    }
    return held;
}

} // namespace QuestionFieldChanges
