#include "shell/PubliceHelper.h"

#include "platform/TextMeasure.h"

#include <cmath>

namespace PubliceHelper {

QSize sizeWithString(const QString& text, const QSize& bound, const QFont& font)
{
    if (text.isEmpty())
        return QSize(0, 0);
    const QSizeF size =
        TextMeasure::measure(text, font, bound.width(), TextMeasure::Wrap::Anywhere).size;
    return QSize(int(std::ceil(size.width())), int(std::ceil(size.height()))).boundedTo(bound);
}

QColor colorWithRGBHex(quint32 hex)
{
    return QColor::fromRgbF(float((hex >> 16) & 0xFF) / 255.0f, float((hex >> 8) & 0xFF) / 255.0f,
                            float(hex & 0xFF) / 255.0f, 1.0f);
}

} // namespace PubliceHelper
