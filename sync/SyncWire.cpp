/*
 * Translates between the device's sync records and the JSON the changes service exchanges. A
 * question's progress fields become changes of three kinds and back again. Outgoing changes are
 * packed into batches capped by count and by bytes, and any change whose value is too large is set
 * aside. Incoming pages are checked strictly: readChange and readCount demand non-empty ids, exact
 * non-negative integer stamps and an explicit value, so readPage can refuse a page whole.
 * isSafeService decides where a token may go, and the two changesUrl overloads build the endpoint
 * used to push changes and to pull pages from a cursor.
 */
#include "sync/SyncWire.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

namespace SyncWire {

namespace {

using Field = QuestionFieldChange::Field;

// Key names for the three kinds. A verdict's value is an object holding a status and an answer,
// each either text or null.
const QString kVerdict = QStringLiteral("verdict");
const QString kFavourite = QStringLiteral("favourite");
const QString kStatus = QStringLiteral("status");
const QString kAnswer = QStringLiteral("answer");

// An empty optional becomes JSON null, so a field with no value still goes out as a key with null
// rather than being left out.
QJsonValue textOrNull(const std::optional<QString>& text)
{
    return text ? QJsonValue(*text) : QJsonValue();
}

// A string or null; nothing for any other JSON.
std::optional<std::optional<QString>> readText(const QJsonValue& value)
{
    // The outer nullopt means the value was unusable. An inner empty optional means an explicit
    // null, which is a valid value.
    if (value.isNull())
        return std::optional<QString>();
    if (value.isString())
        return std::optional<QString>(value.toString());
    return std::nullopt;
}

// All seven keys are always written, which is what readChange on the receiving side requires. The
// value may be null.
QJsonObject toJson(const SyncChange& change)
{
    return {{QStringLiteral("id"), change.id},
            {QStringLiteral("device"), change.stamp.device},
            {QStringLiteral("counter"), change.stamp.counter},
            {QStringLiteral("time"), change.stamp.time},
            {QStringLiteral("kind"), change.kind},
            {QStringLiteral("key"), change.key},
            {QStringLiteral("value"), change.value}};
}

// The size of the object as it will appear in the compact body, used to keep a batch within
// kMostBatchBytes.
qsizetype compactSize(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact).size();
}

// A whole number JSON carries exactly.
std::optional<qint64> readCount(const QJsonValue& value)
{
    // Strings, booleans and fractions are refused. For example, 3.5 fails the round trip through
    // qint64, -1 fails the sign check, and anything above 2^53 − 1 is refused.
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (number < 0 || number > 9007199254740991.0 || number != qint64(number))
        return std::nullopt;
    return qint64(number);
}

std::optional<SyncChange> readChange(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    SyncChange change;
    // A missing or non-string field reads as an empty string. Such a change is rejected below,
    // together with bad counters or times.
    change.id = object.value(QStringLiteral("id")).toString();
    change.stamp.device = object.value(QStringLiteral("device")).toString();
    change.kind = object.value(QStringLiteral("kind")).toString();
    change.key = object.value(QStringLiteral("key")).toString();
    const std::optional<qint64> counter = readCount(object.value(QStringLiteral("counter")));
    const std::optional<qint64> time = readCount(object.value(QStringLiteral("time")));
    // The value key must be present, but null is accepted, since a field may be set to null.
    if (change.id.isEmpty() || change.stamp.device.isEmpty() || change.kind.isEmpty() ||
        change.key.isEmpty() || !counter || !time || !object.contains(QStringLiteral("value")))
        return std::nullopt;
    change.stamp.counter = *counter;
    change.stamp.time = *time;
    change.value = object.value(QStringLiteral("value"));
    return change;
}

} // namespace

QStringList questionKinds()
{
    return {kVerdict, kFavourite, kNoteKind};
}

LocalChange toLocal(const QuestionFieldChange& change)
{
    // A verdict packs status and answer into one object, so both travel as one change. A favourite
    // or a note carries its text or null directly.
    switch (change.field) {
    case Field::Verdict:
        return {
            kVerdict, change.questionId,
            QJsonObject{{kStatus, textOrNull(change.value)}, {kAnswer, textOrNull(change.answer)}}};
    case Field::Favourite: return {kFavourite, change.questionId, textOrNull(change.value)};
    case Field::Note: return {kNoteKind, change.questionId, textOrNull(change.value)};
    }
    // Reached only for a field value outside the three cases, and yields an empty change.
    return {};
}

std::optional<QuestionFieldChange> toQuestionField(const SyncChange& change)
{
    // A verdict needs an object whose status and answer are each a string or null. A missing key
    // reads as undefined and rejects the change.
    if (change.kind == kVerdict) {
        if (!change.value.isObject())
            return std::nullopt;
        const QJsonObject verdict = change.value.toObject();
        const auto status = readText(verdict.value(kStatus));
        const auto answer = readText(verdict.value(kAnswer));
        if (!status || !answer)
            return std::nullopt;
        return QuestionFieldChange{change.key, Field::Verdict, *status, *answer};
    }
    // Any kind other than the three gives no field, so the change yields nothing.
    const std::optional<Field> field = change.kind == kFavourite  ? std::optional(Field::Favourite)
                                       : change.kind == kNoteKind ? std::optional(Field::Note)
                                                                  : std::nullopt;
    const auto text = readText(change.value);
    if (!field || !text)
        return std::nullopt;
    return QuestionFieldChange{change.key, *field, *text, std::nullopt};
}

Batch batch(const QString& subject, const QList<SyncChange>& changes)
{
    Batch batch;
    QJsonArray list;
    // The budget starts from the size of the empty envelope, so the subject and the brackets are
    // counted.
    qsizetype bytes = compactSize(
        {{QStringLiteral("subject"), subject}, {QStringLiteral("changes"), QJsonArray{}}});
    for (const SyncChange& change : changes) {
        // Stops at kMostChangesPerBatch changes even when bytes remain.
        if (list.size() >= kMostChangesPerBatch)
            break;
        const QJsonObject object = toJson(change);
        // The +1 counts the comma that separates this object from its neighbour in the array.
        const qsizetype size = compactSize(object) + 1;
        // The value is measured alone, wrapped as {"value":…}. Too large, and the change is marked
        // unsendable. The loop then carries on, so an oversized change never holds back the
        // changes after it.
        if (compactSize(QJsonObject{{QStringLiteral("value"), change.value}}) > kMostValueBytes) {
            batch.unsendable << change.id;
            continue;
        }
        // The first change that would overflow the budget ends the batch and leads the next one.
        // For example, with 700 KiB used, a 100 KiB change stops the batch here, since 800 KiB
        // exceeds 768 KiB.
        if (bytes + size > kMostBatchBytes)
            break;
        bytes += size;
        list.append(object);
        batch.ids << change.id;
    }
    // When no change fits, the body still holds the subject and an empty array, and ids is empty.
    batch.body = QJsonDocument(QJsonObject{{QStringLiteral("subject"), subject},
                                           {QStringLiteral("changes"), list}})
                     .toJson(QJsonDocument::Compact);
    return batch;
}

std::optional<Page> readPage(const QByteArray& body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    // Invalid JSON, or a top level that is not an object, is refused here.
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const std::optional<qint64> cursor = readCount(object.value(QStringLiteral("cursor")));
    const QJsonValue changes = object.value(QStringLiteral("changes"));
    const QJsonValue more = object.value(QStringLiteral("more"));
    if (!cursor || !changes.isArray() || !more.isBool())
        return std::nullopt;
    Page page{{}, *cursor, more.toBool()};
    for (const QJsonValue& value : changes.toArray()) {
        std::optional<SyncChange> change = readChange(value);
        // One malformed change rejects the whole page, its cursor included.
        if (!change)
            return std::nullopt;
        page.changes.append(std::move(*change));
    }
    return page;
}

bool isSafeService(const QString& serviceUrl)
{
    const QUrl url(serviceUrl, QUrl::StrictMode);
    // StrictMode rejects malformed URLs. A URL with no host fails whatever its scheme.
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == u"https")
        return true;
    const QString host = url.host();
    // Plain HTTP passes only for a loopback host. QUrl::host() gives the IPv6 loopback without
    // brackets.
    return url.scheme() == u"http" &&
           (host == u"127.0.0.1" || host == u"::1" || host == u"localhost");
}

QUrl changesUrl(const QString& serviceUrl)
{
    QString base = serviceUrl;
    // Trailing slashes are trimmed, so a base ending in one or more slashes does not produce a
    // doubled slash before the path.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return QUrl(base + QStringLiteral("/sync/v1/changes"));
}

QUrl changesUrl(const QString& serviceUrl, const QString& subject, qint64 since)
{
    QUrl url = changesUrl(serviceUrl);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("subject"), subject);
    query.addQueryItem(QStringLiteral("since"), QString::number(since));
    // Each pull asks for at most kChangesPerPage changes past the given cursor.
    query.addQueryItem(QStringLiteral("limit"), QString::number(kChangesPerPage));
    url.setQuery(query);
    return url;
}

} // namespace SyncWire
