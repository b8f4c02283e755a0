// The catalogue document reader and the reply decoding in front of it.
#include "catalogue/CatalogueRecords.h"

#include <QJsonArray>
#include <QJsonDocument>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = replyText(body, QStringLiteral("application/json; charset=gbk"));
    AllDto all;
    all.encodeWith(QJsonDocument::fromJson(body).array());
    all.encodeWith(QJsonDocument::fromJson(text.toUtf8()).array());
    return 0;
}
