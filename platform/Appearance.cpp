#include "platform/Appearance.h"

namespace {

Appearance& stored()
{
    static Appearance appearance = Appearance::standard();
    return appearance;
}

} // namespace

Appearance Appearance::standard()
{
    Appearance look;
    look.plainTable = Qt::white;
    look.groupedTable = QColor(0xF2, 0xF2, 0xF2);
    look.cell = Qt::white;
    look.cellHeld = QColor(0xD9, 0xD9, 0xD9);
    look.separator = QColor(0xC8, 0xC7, 0xCC);
    look.barTint = QColor(0x0F, 0x47, 0xAC);
    look.alertBox = QColor(0xF7, 0xF7, 0xF7);
    look.alertText = Qt::black;
    look.alertButton = QColor(0x00, 0x7A, 0xFF);
    look.alertDivider = QColor(0xD0, 0xD0, 0xD0);
    look.alertEdge = look.alertBox; // no frame shows
    look.alertBackdrop = QColor(0, 0, 0, 100);
    look.switchOn = QColor(0x4C, 0xD9, 0x64);
    look.switchOff = Qt::white;
    look.switchEdge = QColor(0xE5, 0xE5, 0xE5);
    look.focusRing = QColor(0x10, 0x2A, 0x5C);
    look.focusHalo = Qt::white;
    return look;
}

const Appearance& Appearance::current()
{
    return stored();
}

void Appearance::set(const Appearance& appearance)
{
    stored() = appearance;
    emit AppearanceNotifier::instance().changed();
}

AppearanceNotifier& AppearanceNotifier::instance()
{
    static AppearanceNotifier notifier;
    return notifier;
}
