// Night mode for the whole application: the flag, the colours of the
// stand-in's own widgets and of every widget that names no colour, and the repaint.
#include "platform/Appearance.h"
#include "shell/Theme.h"

#include <QApplication>
#include <QObject>

namespace {

// The look now in force: night mode is only applied when it changes, so a
// day that was never left draws exactly as it always did.
bool g_nightApplied = false;

// The colour that lies a fraction of the way from one colour to another.
QColor between(const QColor& from, const QColor& to, qreal fraction)
{
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * fraction),
                            float(from.greenF() + (to.greenF() - from.greenF()) * fraction),
                            float(from.blueF() + (to.blueF() - from.blueF()) * fraction));
}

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
    look.alertEdge = colours.alertEdge;
    look.alertBackdrop = colours.sheetOverlay;
    look.switchOn = colours.switchOn;
    look.switchOff = colours.switchOff;
    look.switchEdge = colours.switchEdge;
    look.focusRing = colours.focusRing;
    look.focusHalo = colours.focusHalo;
    return look;
}

// Widgets that set no colours of their own draw with the application
// palette: it follows the theme, so a new widget needs no code for the night.
void applyWidgetPalette(bool night)
{
    static const QPalette standard = QApplication::palette();
    QApplication::setPalette(Theme::widgetPalette(night ? Theme::night() : Theme::day(), standard));
}

} // namespace

namespace Theme {

void applyLook(bool on)
{
    if (on == g_nightApplied)
        return;
    g_nightApplied = on;
    applyWidgetPalette(on);
    // Last: this tells every widget and screen that follows the theme.
    Appearance::set(appearanceOf(on ? night() : day()));
}

QPalette widgetPalette(const Palette& colours, const QPalette& standard)
{
    if (!colours.derivesWidgetPalette)
        return standard;
    // Light, midlight, mid, dark and shadow, the shades a style draws bevels
    // and frames with, follow from the button and window colours.
    QPalette palette(colours.pressedBackground, colours.groupedBackground);
    const std::pair<QPalette::ColorRole, QColor> roles[] = {
        {QPalette::Window, colours.groupedBackground},
        {QPalette::WindowText, colours.primaryText},
        {QPalette::Button, colours.pressedBackground},
        {QPalette::ButtonText, colours.primaryText},
        {QPalette::BrightText, colours.alertText},
        {QPalette::Base, colours.fieldBackground},
        {QPalette::AlternateBase, colours.background},
        {QPalette::Text, colours.fieldText},
        {QPalette::PlaceholderText, colours.fieldHint},
        {QPalette::ToolTipBase, colours.alertBackground},
        {QPalette::ToolTipText, colours.alertTitle},
        {QPalette::Highlight, colours.action},
        {QPalette::HighlightedText, colours.buttonTitle},
        {QPalette::Link, colours.linkText},
        {QPalette::LinkVisited, colours.linkText},
    };
    for (const auto& [role, colour] : roles)
        palette.setColor(role, colour); // every group; the disabled text follows
    // Disabled text fades halfway towards what it stands on.
    palette.setColor(QPalette::Disabled, QPalette::WindowText,
                     between(colours.secondaryText, colours.groupedBackground, 0.5));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText,
                     between(colours.secondaryText, colours.pressedBackground, 0.5));
    palette.setColor(QPalette::Disabled, QPalette::Text,
                     between(colours.fieldText, colours.fieldBackground, 0.5));
    palette.setColor(QPalette::Disabled, QPalette::Button, colours.background);
    palette.setColor(QPalette::Disabled, QPalette::Highlight, colours.actionDisabled);
    return palette;
}

void follow(QObject* context, std::function<void()> repaint)
{
    QObject::connect(&AppearanceNotifier::instance(), &AppearanceNotifier::changed, context,
                     std::move(repaint));
}

} // namespace Theme
