#include "platform/InterfaceFont.h"

#include <QApplication>
#include <QFont>

namespace InterfaceFont {

void apply()
{
    QFont font = QApplication::font();
    // The installed CJK face, then whatever the system offers.
    font.setFamilies({QStringLiteral("WenQuanYi Micro Hei"), font.family()});
    QApplication::setFont(font);
}

} // namespace InterfaceFont
