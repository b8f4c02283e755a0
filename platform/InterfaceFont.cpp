#include "platform/InterfaceFont.h"

#include <QApplication>
#include <QFont>

namespace InterfaceFont {

void apply()
{
    QFont font = QApplication::font();
    // The installed CJK face, its fallback for Extension A, then whatever the system offers.
    font.setFamilies(
        {QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"), font.family()});
    QApplication::setFont(font);
}

} // namespace InterfaceFont
