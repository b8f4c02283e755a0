#pragma once

#include "bank/QuestionFieldChanges.h"
#include "prep/SyncRecords.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// The changes as the sync service speaks them ("/sync/v1/changes"), and a
// question's progress fields as changes.
namespace SyncWire {

// The service's limits on one request, with room to spare.
constexpr int kMostChangesPerBatch = 500;
constexpr qsizetype kMostBatchBytes = 768 * 1024;
constexpr qsizetype kMostValueBytes = 16 * 1024;
constexpr int kChangesPerPage = 1000;

// The kind of the changes that set a question's note.
inline const QString kNoteKind = QStringLiteral("note");

// The kinds of the changes that set a question's fields in the bank.
QStringList questionKinds();

// A question's field as a change's kind ("verdict", "favourite", "note"),
// keyed by the question id.
LocalChange toLocal(const QuestionFieldChange& change);
// The question field a change sets; nothing for a change of another kind
// or with a value no question field takes.
std::optional<QuestionFieldChange> toQuestionField(const SyncChange& change);

// One request's worth from the front of changes.
struct Batch {
    QByteArray body;
    QStringList ids; // the changes in body
    // Changes the service could never take (a value beyond its limit),
    // also from the front: they stay on this device only.
    QStringList unsendable;
};
Batch batch(const QString& subject, const QList<SyncChange>& changes);

// One page of the service's changes.
struct Page {
    QList<SyncChange> changes;
    qint64 cursor = 0;
    bool more = false;
};
// Nothing when the body is not a page: a page is taken whole or not at all.
std::optional<Page> readPage(const QByteArray& body);

// Whether a token may go to the service: over HTTPS, or plain HTTP only to
// this computer (127.0.0.1, ::1, localhost).
bool isSafeService(const QString& serviceUrl);

QUrl changesUrl(const QString& serviceUrl);
QUrl changesUrl(const QString& serviceUrl, const QString& subject, qint64 since);

} // namespace SyncWire
