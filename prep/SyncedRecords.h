#pragma once

#include "prep/PaperRecord.h"
#include "prep/ReviewRecords.h"
#include "prep/UserStore.h"

#include <QJsonValue>
#include <QString>

#include <optional>

// The store's own records as sync changes carry them. The answer log and the
// handed-in papers are unions: each record travels once under a key of its
// own and is never replaced. A question's review card is one field, the later
// change winning, as a question's progress is. A subject's paper under way is
// merged: see mergedPaper().
namespace SyncedRecords {

inline const QString kAnswerKind = QStringLiteral("answer");
inline const QString kPaperKind = QStringLiteral("paper");
inline const QString kReviewKind = QStringLiteral("review");
// Keyed by the subject.
inline const QString kOpenPaperKind = QStringLiteral("openPaper");

// Whether changes of kind add records instead of setting a field.
bool isUnion(const QString& kind);

// The key a record made on device gets: the device's name and the record's
// row, which no other record of that device ever has.
QString recordKey(const QString& device, qint64 row);

QJsonValue answerValue(const AnswerRecord& answer);
// Nothing when the value is not an answer (another version's, or damaged).
std::optional<AnswerRecord> answerFrom(const QJsonValue& value, const QString& subject);

// A card's value; null when the question has left the schedule.
QJsonValue reviewValue(const std::optional<ReviewCard>& card);
// The card a value holds, nothing inside when none; nothing at all when the
// value is not a card.
std::optional<std::optional<ReviewCard>> reviewFrom(const QJsonValue& value, const QString& subject,
                                                    const QString& questionId);

// A paper with its tallies and answers, in a compact form: a paper of 600
// questions stays well inside the service's limit on one value.
QJsonValue paperValue(const PaperRecord& paper);
std::optional<PaperRecord> paperFrom(const QJsonValue& value, const QString& subject);

// A change of the subject's paper under way: the paper as it stands, or the
// close (hand-in) of the paper started at closes.
struct OpenPaperChange {
    std::optional<OpenPaper> paper;
    QDateTime closes;
};
QJsonValue openPaperValue(const OpenPaper& paper);
QJsonValue closedPaperValue(const QDateTime& started);
// Nothing when the value is neither.
std::optional<OpenPaperChange> openPaperFrom(const QJsonValue& value, const QString& subject);

// Two values of one paper under way (the same start), one from another
// device: every answer either holds is kept, so answers given on both
// devices between syncs all stay; where both answered a question, and for
// the question on show, the later value's. A flag set on either stays.
OpenPaper mergedPaper(const OpenPaper& held, const OpenPaper& incoming, bool incomingIsLater);

} // namespace SyncedRecords
