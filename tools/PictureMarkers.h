#pragma once

#include <QString>
#include <QStringList>

// Pictures in question texts: markers such as "[taiji.png]" naming a file of
// the bank's images folder.
namespace PictureMarkers {

// The picture names the text's markers give, in order.
QStringList names(const QString& text);

// The marker that shows a picture.
QString marker(const QString& name);

// Whether a name ends as a picture file does (png, jpg, jpeg, gif, bmp).
bool isPictureName(const QString& name);

// Why the name would lead out of the images folder (an absolute path, "..",
// a drive or a backslash); empty when it stays inside.
QString outsideReason(const QString& name);

} // namespace PictureMarkers
