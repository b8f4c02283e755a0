/*
 * Finds, builds and checks picture markers: a file name with a picture extension inside square
 * brackets, matched regardless of case.
 */
#include "tools/PictureMarkers.h"

#include <QDir>
#include <QRegularExpression>

namespace PictureMarkers {
namespace {

// The name may hold any character except brackets: "[x.PNG]" matches, and "[a[b.png]" yields
// b.png.
const QRegularExpression kMarker(QStringLiteral("\\[([^\\[\\]]+\\.(?:png|jpe?g|gif|bmp))\\]"),
                                 QRegularExpression::CaseInsensitiveOption);
const QRegularExpression kPictureName(QStringLiteral("\\.(?:png|jpe?g|gif|bmp)$"),
                                      QRegularExpression::CaseInsensitiveOption);

} // namespace

QStringList names(const QString& text)
{
    QStringList found;
    for (auto it = kMarker.globalMatch(text); it.hasNext();)
        found.append(it.next().captured(1));
    return found;
}

QString marker(const QString& name)
{
    return u'[' + name + u']';
}

bool isPictureName(const QString& name)
{
    return kPictureName.match(name).hasMatch();
}

QString outsideReason(const QString& name)
{
    if (QDir::isAbsolutePath(name) || name.startsWith(u'/'))
        return QStringLiteral("图片“%1”是绝对路径，要写图片文件夹里的文件名").arg(name);
    if (name.contains(u'\\') || name.contains(u':'))
        return QStringLiteral("图片“%1”含有“\\”或“:”，要写图片文件夹里的文件名").arg(name);
    // cleanPath folds inner "..", so "a/../../b.png" becomes "../b.png" and is refused, while
    // "a/../b.png" becomes "b.png" and passes.
    if (QDir::cleanPath(name).startsWith(QStringLiteral("..")))
        return QStringLiteral("图片“%1”指向图片文件夹之外").arg(name);
    return QString();
}

} // namespace PictureMarkers
