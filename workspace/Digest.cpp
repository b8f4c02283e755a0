#include "workspace/Digest.h"

#include <QCryptographicHash>

QString md5HexDigest(const QString& text)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}
