#include "shell/Theme.h"

#include "platform/Background.h"
#include "platform/ImageCache.h"
#include "platform/NavigationController.h"
#include "shell/AppDelegate.h"
#include "shell/BaseViewController.h"

#include <QWidget>

#include <cmath>

namespace {

// An opaque colour written 0xRRGGBB.
QColor hex(QRgb rgb)
{
    return QColor(rgb);
}

// Roles that look the same by day and by night.
Palette withSharedRoles(Palette palette)
{
    palette.frame = hex(0x808080);
    palette.separator = QColor(128, 128, 128, 128);
    palette.optionSeparator = QColor(204, 204, 204, 128); // white 0.8 at alpha 0.5
    palette.busyOverlay = QColor(0, 0, 0, 77);
    palette.imageOverlay = QColor(51, 51, 51, 230);
    palette.spinner = QColor::fromRgbF(0.3f, 0.3f, 0.3f);
    palette.barTitle = hex(0xFFFFFF);
    palette.buttonTitle = hex(0xFFFFFF);
    palette.rightAnswer = hex(0x239FE8);
    palette.wrongAnswer = hex(0x9DCA39);
    palette.unanswered = hex(0xEA7002);
    return palette;
}

Palette makeDay()
{
    Palette day;
    day.groupedBackground = hex(0xF2F2F2);
    day.background = hex(0xFFFFFF);
    day.pressedBackground = hex(0xE0E0E0);
    day.questionBackground = hex(0xFFFFFF);
    day.fieldBackground = hex(0xFFFFFF);
    day.fieldBorder = hex(0xC8C8C8);
    day.searchField = QColor(179, 179, 179, 128);
    day.searchFieldEdge = Qt::transparent;
    day.answerArea = hex(0xE6E6E6);
    day.answerAreaEdge = day.answerArea;
    day.textBoxEdge = QColor(128, 128, 128, 128);
    day.sheetOverlay = QColor(0, 0, 0, 100);
    day.questionBarTint = hex(0x0F46AC);
    day.barTint = hex(0x0F47AC);
    day.barTintHeld = hex(0x0B3580);
    day.rowHeld = hex(0xD9D9D9);
    day.rowSeparator = hex(0xC8C7CC);
    day.alertBackground = hex(0xF7F7F7);
    day.noticeBackground = hex(0xFFF6DD);
    day.primaryText = hex(0x000000);
    day.bodyText = hex(0x333333);
    day.questionText = hex(0x313131);
    day.secondaryText = hex(0x707070);
    day.formText = hex(0x4E4E4E);
    day.linkText = hex(0x254E7D);
    day.accent = hex(0x007AFF);
    day.alertText = hex(0xD93A2B);
    day.passedText = hex(0x2E8B57);
    day.alertTitle = hex(0x000000);
    day.alertButton = hex(0x007AFF);
    day.alertDivider = hex(0xD0D0D0);
    day.alertEdge = day.alertBackground;
    day.switchOn = hex(0x4CD964);
    day.switchOff = hex(0xFFFFFF);
    day.switchEdge = hex(0xE5E5E5);
    day.noticeText = hex(0x7A5A00);
    day.tabTitle = hex(0x707070);
    day.selectedTabTitle = hex(0x005EBA);
    day.tabIndicator = hex(0x007AFF);
    day.action = hex(0x007AFF);
    day.actionHeld = hex(0x005EBA);
    day.actionDisabled = hex(0xB0B0B0);
    day.confirm = hex(0xD26E32);
    day.confirmHeld = hex(0xB85A25);
    day.nextButtonTitle = hex(0xFFFFFF);
    day.formButton = hex(0x0F47AC);
    day.rightAnswerText = hex(0xA0A0A4);
    day.wrongAnswerText = hex(0xFF0000);
    day.unansweredText = hex(0x000000);
    day.rightChoice = hex(0xDCF2E3);
    day.wrongChoice = hex(0xFADBD8);
    day.rightBlank = hex(0xDCF2E3);
    day.wrongBlank = hex(0xFADBD8);
    day.fieldText = hex(0x000000);
    day.fieldHint = hex(0x808080);
    day.focusRing = hex(0x102A5C);
    day.focusHalo = hex(0xFFFFFF);
    return withSharedRoles(day);
}

// A near-black page, a slate for bars, cards and rows, white text; accents
// lightened and filled buttons darkened until their text reads at 4.5:1.
// Fields are dark too, inside a light frame that reads at 3:1 on the
// question view; an alert stands out from the dimmed window by its frame.
Palette makeNight()
{
    Palette night;
    night.groupedBackground = hex(0x080C10);
    night.background = hex(0x262C32);
    night.pressedBackground = hex(0x3A424A);
    night.questionBackground = hex(0x555555);
    night.fieldBackground = hex(0x1E2328);
    night.fieldBorder = hex(0xA8B0B8);
    night.answerArea = night.fieldBackground;
    night.answerAreaEdge = night.fieldBorder;
    night.textBoxEdge = night.fieldBorder;
    // Dark inside a light frame like the other fields: the text caret, drawn
    // as the inverse of what it stands on, shows on it.
    night.searchField = night.fieldBackground;
    night.searchFieldEdge = night.fieldBorder;
    night.sheetOverlay = QColor(0, 0, 0, 166);
    night.questionBarTint = hex(0x262C32);
    night.barTint = hex(0x262C32);
    night.barTintHeld = hex(0x3A424A);
    night.rowHeld = hex(0x3A424A);
    night.rowSeparator = hex(0x3A424A);
    night.alertBackground = hex(0x2E353C);
    night.noticeBackground = hex(0x3A3320);
    night.primaryText = hex(0xFFFFFF);
    night.bodyText = hex(0xFFFFFF);
    night.questionText = hex(0xFFFFFF);
    night.secondaryText = hex(0xB8BEC4);
    night.formText = hex(0xB8BEC4);
    night.linkText = hex(0x5AA9FF);
    night.accent = hex(0x5AA9FF);
    night.alertText = hex(0xFF7A6E);
    night.passedText = hex(0x5FD08F);
    night.alertTitle = hex(0xFFFFFF);
    night.alertButton = hex(0x5AA9FF);
    night.alertDivider = hex(0x4A525A);
    night.alertEdge = hex(0x7A838C);
    night.switchOn = hex(0x1E8A3C);
    night.switchOff = hex(0x3A424A);
    night.switchEdge = hex(0x4A525A);
    night.noticeText = hex(0xF2D58A);
    night.tabTitle = hex(0xB8BEC4);
    night.selectedTabTitle = hex(0x5AA9FF);
    night.tabIndicator = hex(0x5AA9FF);
    night.action = hex(0x0A5BC4);
    night.actionHeld = hex(0x08489C);
    night.actionDisabled = hex(0x5A6470);
    night.confirm = hex(0xA9521F);
    night.confirmHeld = hex(0x9C4A1C);
    night.nextButtonTitle = hex(0xB8BEC4);
    night.formButton = hex(0x0A5BC4);
    night.rightAnswerText = hex(0xB8BEC4);
    night.wrongAnswerText = hex(0xFF7A6E);
    night.unansweredText = hex(0xFFFFFF);
    night.rightChoice = hex(0x1F5A36);
    night.wrongChoice = hex(0x7D2A24);
    // Deeper than the options' marks: a blank left empty shows its hint on them.
    night.rightBlank = hex(0x15402A);
    night.wrongBlank = hex(0x5A1E19);
    night.fieldText = hex(0xFFFFFF);
    night.fieldHint = hex(0xA9B0B7);
    night.focusRing = hex(0xFFCC4D);
    night.focusHalo = hex(0x000000);
    night.derivesWidgetPalette = true;
    return withSharedRoles(night);
}

} // namespace

namespace Theme {

const Palette& day()
{
    static const Palette palette = makeDay();
    return palette;
}

const Palette& night()
{
    static const Palette palette = makeNight();
    return palette;
}

bool nightOn()
{
    const AppDelegate* app = AppDelegate::currentAppDelegate();
    return app && app->isNightOn();
}

const Palette& current()
{
    return nightOn() ? night() : day();
}

int questionFontPixels()
{
    const AppDelegate* app = AppDelegate::currentAppDelegate();
    return int(std::lround(app ? app->commonFontSize() : 14.0f));
}

QFont questionFont()
{
    QFont font;
    font.setPixelSize(questionFontPixels());
    return font;
}

QString imageName(const QString& name)
{
    if (!nightOn())
        return name;
    QString nightName = name;
    nightName.insert(nightName.lastIndexOf(u'.'), QStringLiteral("_night"));
    return ImageCache::named(nightName).isNull() ? name : nightName;
}

QPixmap image(const QString& name)
{
    return ImageCache::named(imageName(name));
}

QString css(const QColor& colour)
{
    if (colour.alpha() == 255)
        return colour.name();
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(colour.alpha());
}

SegmentBar::Look tabBarLook()
{
    const Palette& colours = current();
    // By night the tabs stand on the page itself: the picture is a white strip.
    return {nightOn() ? QPixmap() : ImageCache::named(QStringLiteral("button_02.png")),
            TextStyle::Row,
            colours.tabTitle,
            colours.selectedTabTitle,
            colours.separator,
            colours.tabIndicator};
}

QString textStyle(const QColor& colour)
{
    return QStringLiteral("color: %1;").arg(css(colour));
}

void setTextColour(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

void paintScreen(BaseViewController* screen, const Palette& colours)
{
    Background::fill(screen->view(), colours.groupedBackground);
    screen->scrollView()->setBackgroundColour(colours.groupedBackground);
    // Labels on the page that set no colour of their own take this one.
    setTextColour(screen->scrollView()->contentView(), colours.bodyText);
    if (NavigationController* navigation = screen->navigationController())
        navigation->setBarTintColor(colours.questionBarTint);
}

void restoreBar(BaseViewController* screen)
{
    if (NavigationController* navigation = screen->navigationController())
        navigation->setBarTintColor(current().questionBarTint);
}

} // namespace Theme
