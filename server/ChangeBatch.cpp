#include "server/ChangeBatch.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

const QRegularExpression
    kWord(QRegularExpression::anchoredPattern(QStringLiteral("[0-9A-Za-z._:-]{1,64}")));
const QRegularExpression
    kKind(QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z]{1,32}")));
constexpr qsizetype kMaxKeyLength = 128;
constexpr qsizetype kMaxSubjectLength = 64;
// Integers a JSON number carries exactly.
constexpr double kLargestExact = 9007199254740991.0;

bool isPlainText(const QString& text, qsizetype maxLength)
{
    // Half a surrogate pair is no character: no store could keep it as sent.
    return !text.isEmpty() && text.size() <= maxLength && text.isValidUtf16() &&
           std::none_of(text.cbegin(), text.cend(), [](QChar c) {
               return c.category() == QChar::Other_Control || c.category() == QChar::Other_Format;
           });
}

bool readCount(const QJsonValue& value, qint64& out)
{
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    if (number < 0 || number > kLargestExact || std::trunc(number) != number)
        return false;
    out = qint64(number);
    return true;
}

QByteArray compact(const QJsonValue& value)
{
    // A document holds an array or an object: the value goes into a
    // one-element array, whose brackets are then taken off.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

QString readChange(const QJsonValue& item, qint64 now, ProgressChange& change)
{
    if (!item.isObject())
        return QStringLiteral("a change is not an object");
    const QJsonObject object = item.toObject();
    change.id = object.value(QStringLiteral("id")).toString();
    change.device = object.value(QStringLiteral("device")).toString();
    change.kind = object.value(QStringLiteral("kind")).toString();
    change.key = object.value(QStringLiteral("key")).toString();
    if (!kWord.match(change.id).hasMatch())
        return QStringLiteral("a change's id is missing or malformed");
    if (!kWord.match(change.device).hasMatch())
        return QStringLiteral("a change's device is missing or malformed");
    if (!kKind.match(change.kind).hasMatch())
        return QStringLiteral("a change's kind is missing or malformed");
    if (!isPlainText(change.key, kMaxKeyLength))
        return QStringLiteral("a change's key is missing or malformed");
    if (!readCount(object.value(QStringLiteral("counter")), change.counter))
        return QStringLiteral("a change's counter is not a whole number");
    if (!readCount(object.value(QStringLiteral("time")), change.time))
        return QStringLiteral("a change's time is not a whole number");
    change.time = std::min(change.time, now);
    if (!object.contains(QStringLiteral("value")))
        return QStringLiteral("a change has no value");
    change.value = compact(object.value(QStringLiteral("value")));
    if (change.value.size() > ChangeBatch::kMaxValueBytes)
        return QStringLiteral("a change's value is too large");
    return {};
}

} // namespace

bool ChangeBatch::isSubject(const QString& subject)
{
    return isPlainText(subject, kMaxSubjectLength);
}

ChangeBatch ChangeBatch::read(const QByteArray& body, qint64 now)
{
    ChangeBatch batch;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        batch.error = QStringLiteral("the body is not a JSON object");
        return batch;
    }
    const QJsonObject object = document.object();
    batch.subject = object.value(QStringLiteral("subject")).toString();
    if (!isSubject(batch.subject)) {
        batch.error = QStringLiteral("the subject is missing or malformed");
        return batch;
    }
    const QJsonValue changes = object.value(QStringLiteral("changes"));
    if (!changes.isArray()) {
        batch.error = QStringLiteral("there is no list of changes");
        return batch;
    }
    const QJsonArray list = changes.toArray();
    if (list.size() > kMaxChanges) {
        batch.error = QStringLiteral("more than %1 changes in one batch").arg(kMaxChanges);
        return batch;
    }
    batch.changes.resize(std::size_t(list.size()));
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QString wrong = readChange(list.at(i), now, batch.changes[std::size_t(i)]);
        if (!wrong.isEmpty()) {
            batch.error = QStringLiteral("change %1: %2").arg(i).arg(wrong);
            batch.changes.clear();
            return batch;
        }
    }
    return batch;
}
