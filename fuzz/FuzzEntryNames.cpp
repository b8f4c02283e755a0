// Archive entry names and picture markers: a name that is let through never
// leads out of the folder it is joined to, read as UTF-8 or as GB18030.
#include "workspace/RelativePath.h"

#include <QDir>
#include <QStringDecoder>

#include <cstdlib>

namespace {

void check(const QString& name)
{
    if (!RelativePath::staysInside(name))
        return;
    QString joined = name;
    joined.replace(u'\\', u'/');
    const QString path = QDir::cleanPath(QStringLiteral("/base/folder/") + joined);
    if (!path.startsWith(QStringLiteral("/base/folder/")) && path != QStringLiteral("/base/folder"))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray raw(reinterpret_cast<const char*>(data), qsizetype(size));
    check(QString::fromUtf8(raw));
    QStringDecoder gb18030("GB18030");
    if (gb18030.isValid())
        check(gb18030.decode(raw));
    return 0;
}
