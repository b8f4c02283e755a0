#pragma once

#include "prep/PaperRecord.h"
#include "prep/ReviewRecords.h"

#include <QJsonValue>
#include <QString>

#include <optional>

// The store's own records as sync changes carry them. The answer log and the
// handed-in papers are unions: each record travels once under a key of its
// own and is never replaced. A question's review card is one field, the later
// change winning, as a question's progress is.
namespace SyncedRecords {

inline const QString kAnswerKind = QStringLiteral("answer");
inline const QString kPaperKind = QStringLiteral("paper");
inline const QString kReviewKind = QStringLiteral("review");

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

} // namespace SyncedRecords
