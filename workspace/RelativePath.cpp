/*
 * Rejects a name that is empty, starts with "/", starts with an ASCII letter and a colon, or has
 * any ".." part once backslashes become slashes.
 */
#include "workspace/RelativePath.h"

#include <QStringList>

namespace RelativePath {

bool staysInside(const QString& name)
{
    QString path = name;
    path.replace(u'\\', u'/');
    const bool drive = path.size() >= 2 && path.at(1) == u':' && path.at(0).isLetter() &&
                       path.at(0).unicode() < 128;
    if (path.isEmpty() || path.startsWith(u'/') || drive)
        return false;
    return !path.split(u'/').contains(QStringLiteral(".."));
}

} // namespace RelativePath
