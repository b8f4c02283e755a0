#include "shell/PubliceHelper.h"

#include <QFontMetrics>

namespace PubliceHelper {

QSize sizeWithString(const QString& text, const QSize& bound, const QFont& font)
{
    if (text.isEmpty())
        return QSize(0, 0);
    const QRect box = QFontMetrics(font).boundingRect(QRect(QPoint(0, 0), bound),
                                                      Qt::TextWrapAnywhere | Qt::AlignLeft, text);
    return box.size().boundedTo(bound);
}

QColor colorWithRGBHex(quint32 hex)
{
    return QColor::fromRgbF(float((hex >> 16) & 0xFF) / 255.0f, float((hex >> 8) & 0xFF) / 255.0f,
                            float(hex & 0xFF) / 255.0f, 1.0f);
}

} // namespace PubliceHelper
