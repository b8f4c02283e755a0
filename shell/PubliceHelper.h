#pragma once

#include <QColor>
#include <QFont>
#include <QSize>
#include <QString>

namespace PubliceHelper {

// The size a text needs in a font when wrapped within a bounding size,
// breaking lines between any characters; zero for no text.
QSize sizeWithString(const QString& text, const QSize& bound, const QFont& font);

// A colour from 0xRRGGBB, fully opaque.
QColor colorWithRGBHex(quint32 hex);

} // namespace PubliceHelper
