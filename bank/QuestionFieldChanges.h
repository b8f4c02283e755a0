#pragma once

#include "bank/SqlConnection.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// A candidate's progress on one question, as the bank keeps it in the
// question's row: the verdict with its answer (userStatus and userAnswer,
// always written together), the favourite mark (userFav) and the note
// (userNote). Values are the stored texts; nothing is NULL.
struct QuestionFieldChange {
    enum class Field { Verdict, Favourite, Note };

    QString questionId;
    Field field = Field::Verdict;
    std::optional<QString> value;  // userStatus, userFav or userNote
    std::optional<QString> answer; // userAnswer, for a verdict only

    bool operator==(const QuestionFieldChange&) const = default;
};

// Hears the progress changes a bank connection committed, in the order they
// were made, on the thread that made them.
using QuestionFieldObserver = std::function<void(const QList<QuestionFieldChange>&)>;

// Which rows of the bank changed, told by the connection itself: triggers
// that live only in the connection (nothing is added to the bank file) note
// every update that changes a progress column, whichever statement made it,
// and nothing for a write that leaves a value as it was.
namespace QuestionFieldChanges {

// Starts noting changes on this connection; false when the bank has no
// progress columns to watch.
bool watch(SqlConnection& db);
// The changes noted since the last call, now forgotten. Changes rolled back
// are never seen.
QList<QuestionFieldChange> take(SqlConnection& db);
// Writes changes made elsewhere (another device's) without noting them as
// this device's own; call inside a transaction. The number of changes the
// bank did not take (a question it does not have is not one: it is skipped).
int apply(SqlConnection& db, const QList<QuestionFieldChange>& changes);
// The notes the bank holds on these questions; a question without a note,
// or one the bank does not have, is not among them. Nothing when the bank
// cannot be read.
std::optional<QHash<QString, QString>> notes(SqlConnection& db, const QStringList& questionIds);

} // namespace QuestionFieldChanges
