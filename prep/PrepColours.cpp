/*
 * Builds fixed day and night colour sets, picks one by the application's night mode, and applies a
 * set to a screen: its page background, its scroll view, the default text colour of its content
 * and the navigation bar's tint. restoreBar is the counterpart that puts the day tint back on the
 * bar when a screen goes.
 */
#include "prep/PrepColours.h"

#include "platform/Background.h"
#include "platform/NavigationController.h"
#include "shell/AppDelegate.h"
#include "shell/BaseViewController.h"

#include <QWidget>

PrepColours PrepColours::day()
{
    // The values fill PrepColours in its field order: page, card, pressed, text, secondary,
    // countdown, invitation, passed, action, actionHeld, bar; reordering the fields would shift
    // every colour.
    return {QColor(0xF2, 0xF2, 0xF2), Qt::white,
            QColor(0xE0, 0xE0, 0xE0), QColor(0x33, 0x33, 0x33),
            QColor(0x70, 0x70, 0x70), QColor(0xD9, 0x3A, 0x2B),
            QColor(0x00, 0x7A, 0xFF), QColor(0x2E, 0x8B, 0x57),
            QColor(0x00, 0x7A, 0xFF), QColor(0x00, 0x5E, 0xBA),
            QColor(0x0F, 0x46, 0xAC)};
}

PrepColours PrepColours::night()
{
    return {QColor(0x08, 0x0C, 0x10), QColor(0x26, 0x2C, 0x32),
            QColor(0x3A, 0x42, 0x4A), Qt::white,
            QColor(0xB8, 0xBE, 0xC4), QColor(0xFF, 0x7A, 0x6E),
            QColor(0x5A, 0xA9, 0xFF), QColor(0x5F, 0xD0, 0x8F),
            QColor(0x0A, 0x5B, 0xC4), QColor(0x08, 0x48, 0x9C),
            QColor(0x26, 0x2C, 0x32)};
}

bool PrepColours::nightOn()
{
    const AppDelegate* app = AppDelegate::currentAppDelegate();
    // Without a current app delegate the day colours apply.
    return app && app->isNightOn();
}

PrepColours PrepColours::current()
{
    return nightOn() ? night() : day();
}

QString PrepColours::textStyle(const QColor& colour)
{
    return QStringLiteral("color: %1;").arg(colour.name());
}

void PrepColours::setText(QWidget* widget, const QColor& colour)
{
    // The palette is copied, changed in one role and set back, so the widget's other roles keep
    // their colours.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

void PrepColours::paintScreen(BaseViewController* screen, const PrepColours& colours)
{
    Background::fill(screen->view(), colours.page);
    screen->scrollView()->setBackgroundColour(colours.page);
    // Labels on the page that set no colour of their own take this one.
    setText(screen->scrollView()->contentView(), colours.text);
    if (NavigationController* navigation = screen->navigationController())
        navigation->setBarTintColor(colours.bar);
}

void PrepColours::restoreBar(BaseViewController* screen)
{
    if (NavigationController* navigation = screen->navigationController())
        navigation->setBarTintColor(day().bar);
}
