#include "catalogue/CatalogueRecords.h"

#include "records/DecimalText.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace {

QString text(const QJsonObject& node, const QString& key)
{
    const QJsonValue value = node.value(key);
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return decimalText(value.toDouble());
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return QString();
}

// A digest as compared: 64 hex digits in lower case, else none.
QString wellFormedSha256(const QString& digest)
{
    static const QRegularExpression hex(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9a-fA-F]{64}")));
    return hex.match(digest).hasMatch() ? digest.toLower() : QString();
}

template <typename Record> QList<std::shared_ptr<Record>> records(const QJsonValue& list)
{
    QList<std::shared_ptr<Record>> out;
    for (const QJsonValue& element : list.toArray()) {
        if (!element.isObject())
            continue;
        auto record = std::make_shared<Record>();
        record->encodeWith(element.toObject());
        out.append(record);
    }
    return out;
}

} // namespace

void KeMuDTO::encodeWith(const QJsonObject& node)
{
    subname = text(node, QStringLiteral("Subname"));
    ver = text(node, QStringLiteral("ver"));
    dir1 = text(node, QStringLiteral("dir1"));
    dir2 = text(node, QStringLiteral("dir2"));
    downlink = text(node, QStringLiteral("downlink"));
    kejian = text(node, QStringLiteral("kejian"));
    sha256 = wellFormedSha256(text(node, QStringLiteral("sha256")));
}

QString KeMuDTO::folderName() const
{
    return QStringLiteral("%1_%2").arg(dir1, dir2);
}

void AddressKeMu::encodeWith(const QJsonObject& node)
{
    DQname = text(node, QStringLiteral("DQname"));
    keMuArray = records<KeMuDTO>(node.value(QStringLiteral("subject")));
}

void Doctor::encodeWith(const QJsonObject& node)
{
    doctoeName = text(node, QStringLiteral("name"));
    imgType = text(node, QStringLiteral("imgType"));
    addressArray = records<AddressKeMu>(node.value(QStringLiteral("address")));
}

void AllDto::encodeWith(const QJsonArray& root)
{
    subject = records<Doctor>(root);
}

QString replyText(const QByteArray& body, const QString& contentType)
{
    static const QRegularExpression charset(QStringLiteral("charset\\s*=\\s*\"?([^\";\\s]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = charset.match(contentType);
    if (match.hasMatch()) {
        QStringDecoder decoder(match.captured(1).toLatin1().constData());
        if (decoder.isValid())
            return decoder.decode(body);
    }
    return QString::fromUtf8(body);
}
