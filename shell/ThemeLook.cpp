// Night mode for the whole application: the flag, the colours of the
// stand-in's own widgets and of text that names no colour, and the repaint.
#include "platform/Appearance.h"
#include "shell/Theme.h"

#include <QApplication>
#include <QObject>

namespace {

// The look now in force: night mode is only applied when it changes, so a
// day that was never left draws exactly as it always did.
bool g_nightApplied = false;

Appearance appearanceOf(const Palette& colours)
{
    Appearance look;
    look.plainTable = colours.background;
    look.groupedTable = colours.groupedBackground;
    look.cell = colours.background;
    look.cellHeld = colours.rowHeld;
    look.separator = colours.rowSeparator;
    look.barTint = colours.barTint;
    look.alertBox = colours.alertBackground;
    look.alertText = colours.alertTitle;
    look.alertButton = colours.alertButton;
    look.alertDivider = colours.alertDivider;
    look.alertBackdrop = colours.sheetOverlay;
    look.switchOff = colours.switchOff;
    look.switchEdge = colours.switchEdge;
    return look;
}

// Labels and plain buttons that set no colour take the application
// palette's; text fields stay light at night, so their text and base are
// left alone.
void applyTextColours(bool night)
{
    static const QPalette dayPalette = QApplication::palette();
    if (!night) {
        QApplication::setPalette(dayPalette);
        return;
    }
    QPalette palette = dayPalette;
    const Palette& colours = Theme::night();
    palette.setColor(QPalette::WindowText, colours.primaryText);
    palette.setColor(QPalette::ButtonText, colours.primaryText);
    palette.setColor(QPalette::Button, colours.pressedBackground);
    palette.setColor(QPalette::Window, colours.groupedBackground);
    QApplication::setPalette(palette);
}

} // namespace

namespace Theme {

void applyLook(bool on)
{
    if (on == g_nightApplied)
        return;
    g_nightApplied = on;
    applyTextColours(on);
    // Last: this tells every widget and screen that follows the theme.
    Appearance::set(appearanceOf(on ? night() : day()));
}

void follow(QObject* context, std::function<void()> repaint)
{
    QObject::connect(&AppearanceNotifier::instance(), &AppearanceNotifier::changed, context,
                     std::move(repaint));
}

} // namespace Theme
