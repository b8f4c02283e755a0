// The theme's text and background pairs: every pair reaches the WCAG AA
// contrast for body text, 4.5:1, by night; the day figures are reported.
#include "shell/Theme.h"
#include "platform/Appearance.h"
#include "shell/AppDelegate.h"
#include "tests/support/ContrastSweep.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using ContrastSweep::contrast;
using ContrastSweep::luminance;

using Role = QColor Palette::*;

// A Pair names two colour roles of a Palette as pointers to members, read with .*, so one table
// serves both the day and the night palette. In kEdges the first role holds a frame, switch or
// knob colour instead of text. With under left null the background is used as stored; when under
// is set, backgroundOf first lays the background over it.
struct Pair {
    // A label printed in failure messages and in the logged ratios.
    const char* what;
    Role text;
    Role background;
    Role under = nullptr; // what a translucent background lies on
};

// The colour a translucent background shows over an opaque one.
QColor shown(const QColor& background, const QColor& under)
{
    // Blends source-over, channel by channel, on the stored 0 to 1 values, weighted by the
    // background's alpha a; the result is opaque and the alpha of under is ignored. For example,
    // black at a = 0.4 over white gives 0 × 0.4 + 1 × 0.6 = 0.6 in each channel.
    const double a = background.alphaF();
    return QColor::fromRgbF(float(background.redF() * a + under.redF() * (1 - a)),
                            float(background.greenF() * a + under.greenF() * (1 - a)),
                            float(background.blueF() * a + under.blueF() * (1 - a)));
}

QColor backgroundOf(const Palette& palette, const Pair& pair)
{
    // The role is read from whichever palette is passed in, so the same Pair works by day and by
    // night.
    const QColor& background = palette.*pair.background;
    // Pairs without an under role get the stored colour back unchanged, alpha included.
    return pair.under ? shown(background, palette.*pair.under) : background;
}

// Every text the screens draw, on what it is drawn on.
const Pair kPairs[] = {
    // The exam room.
    {"titles on the page", &Palette::bodyText, &Palette::groupedBackground},
    {"titles on a card", &Palette::bodyText, &Palette::background},
    {"exam date and axis labels on a card", &Palette::secondaryText, &Palette::background},
    {"empty history and the paper's source on the page", &Palette::secondaryText,
     &Palette::groupedBackground},
    {"days left on the date card", &Palette::alertText, &Palette::background},
    {"failed verdict on the report", &Palette::alertText, &Palette::groupedBackground},
    {"invitation to set a date", &Palette::accent, &Palette::background},
    {"passed verdict on the report", &Palette::passedText, &Palette::groupedBackground},
    {"全真模考 and 开始考试", &Palette::buttonTitle, &Palette::action},
    {"those buttons held down", &Palette::buttonTitle, &Palette::actionHeld},
    {"开始考试 before the paper is ready", &Palette::buttonTitle, &Palette::actionDisabled},
    {"a paper row held down", &Palette::bodyText, &Palette::pressedBackground},
    {"the date picker's buttons", &Palette::accent, &Palette::background},
    {"the exam card's tally", &Palette::primaryText, &Palette::groupedBackground},
    {"an unanswered question on the exam card", &Palette::bodyText, &Palette::background},
    {"a countdown near its end", &Palette::alertText, &Palette::groupedBackground},
    // The question screens.
    {"the question bar's title", &Palette::barTitle, &Palette::questionBarTint},
    {"question text on a question view", &Palette::questionText, &Palette::questionBackground},
    {"the question number on the page", &Palette::questionText, &Palette::groupedBackground},
    {"确认", &Palette::buttonTitle, &Palette::confirm},
    {"确认 held down", &Palette::buttonTitle, &Palette::confirmHeld},
    {"交卷 on the next button", &Palette::nextButtonTitle, &Palette::questionBarTint},
    {"the right option of a marked question", &Palette::questionText, &Palette::rightChoice},
    {"a wrong pick of a marked question", &Palette::questionText, &Palette::wrongChoice},
    {"a blank filled right", &Palette::fieldText, &Palette::rightBlank},
    {"a blank filled wrong", &Palette::fieldText, &Palette::wrongBlank},
    // The other screens.
    {"list rows", &Palette::primaryText, &Palette::background},
    {"a tab", &Palette::tabTitle, &Palette::background},
    {"the chosen tab", &Palette::selectedTabTitle, &Palette::background},
    {"the navigation bar's title", &Palette::barTitle, &Palette::barTint},
    {"the exam settings' save button", &Palette::buttonTitle, &Palette::formButton},
    {"that button held down", &Palette::buttonTitle, &Palette::barTintHeld},
    {"重试 on the offline notice", &Palette::buttonTitle, &Palette::formButton},
    {"the offline notice's line", &Palette::noticeText, &Palette::noticeBackground},
    {"labels straight on the page", &Palette::primaryText, &Palette::groupedBackground},
    {"a list row held down or under the arrow keys", &Palette::primaryText, &Palette::rowHeld},
    {"hints, sizes and dates in list rows", &Palette::secondaryText, &Palette::background},
    {"a count typed into the exam settings' field", &Palette::primaryText, &Palette::searchField,
     &Palette::background},
    {"an alert's title and message", &Palette::alertTitle, &Palette::alertBackground},
    {"an alert's buttons", &Palette::alertButton, &Palette::alertBackground},
    {"the page's tabs on the home screen", &Palette::tabTitle, &Palette::background},
    {"a note under a form", &Palette::formText, &Palette::groupedBackground},
    {"a text button on the page", &Palette::linkText, &Palette::groupedBackground},
    {"a wrong answer on the answer card", &Palette::wrongAnswerText, &Palette::background},
    {"a right answer on the answer card", &Palette::rightAnswerText, &Palette::background},
    {"an unanswered question on the answer card", &Palette::unansweredText, &Palette::background},
    {"typed text in a field", &Palette::fieldText, &Palette::fieldBackground},
    {"a field's hint", &Palette::fieldHint, &Palette::fieldBackground},
    {"the hint of an empty blank marked wrong", &Palette::fieldHint, &Palette::wrongBlank},
    {"the hint of a blank marked right", &Palette::fieldHint, &Palette::rightBlank},
    {"a written answer", &Palette::fieldText, &Palette::answerArea},
};

// What shows where a control is, and the state it is in, on what lies around
// it: WCAG's 3:1 for non-text contrast.
const Pair kEdges[] = {
    {"a blank's frame on the question view", &Palette::fieldBorder, &Palette::questionBackground},
    {"a field's frame on a card", &Palette::fieldBorder, &Palette::background},
    {"the written-answer area's frame", &Palette::answerAreaEdge, &Palette::questionBackground},
    {"the note editor's frame on its card", &Palette::textBoxEdge, &Palette::background},
    {"the exam settings' count field's frame", &Palette::searchFieldEdge, &Palette::background},
    {"an alert's frame over the dimmed page", &Palette::alertEdge, &Palette::sheetOverlay,
     &Palette::groupedBackground},
    {"an alert's frame over a dimmed question", &Palette::alertEdge, &Palette::sheetOverlay,
     &Palette::questionBackground},
    {"a switch turned on, in its row", &Palette::switchOn, &Palette::background},
    {"a switch's white knob on the track turned on", &Palette::buttonTitle, &Palette::switchOn},
};

// The three figures fix the measure at both ends, 21:1 for white on black and 1:1 for a colour on
// itself, and at a grey that lands just above 4.5 on white, so every later threshold rests on a
// checked scale.
TEST(ThemeTest, TheContrastMeasureMatchesKnownPairs)
{
    EXPECT_NEAR(contrast(Qt::white, Qt::black), 21.0, 1e-9);
    EXPECT_NEAR(contrast(Qt::white, Qt::white), 1.0, 1e-9);
    EXPECT_NEAR(contrast(QColor(0x76, 0x76, 0x76), Qt::white), 4.54, 0.01);
}

TEST(ThemeTest, EveryNightTextReadsAgainstItsBackground)
{
    const Palette& night = Theme::night();
    // Every pair is checked and then logged whether it passes or not, so one run prints all the
    // night figures; %-45s pads the label to keep the columns lined up.
    for (const Pair& pair : kPairs) {
        const QColor& text = night.*pair.text;
        // The background is blended first when the pair names an under role, as for the count
        // field lying on a card.
        const QColor background = backgroundOf(night, pair);
        const double ratio = contrast(text, background);
        // A failure names the pair and both colours in hex, so the role at fault can be found
        // without running the test again.
        EXPECT_GE(ratio, 4.5) << pair.what << ": " << text.name().toStdString() << " on "
                              << background.name().toStdString();
        std::printf("night  %-45s %s on %s  %5.2f:1\n", pair.what, qPrintable(text.name()),
                    qPrintable(background.name()), ratio);
    }
}

TEST(ThemeTest, EveryNightFrameAndSwitchStandsOutFromWhatLiesAroundIt)
{
    const Palette& night = Theme::night();
    // Frames and switches only have to stand out as shapes, so the bar here is 3:1 rather than the
    // 4.5:1 for text; alert frames are measured on the dimming overlay blended over the page or
    // over the question view.
    for (const Pair& edge : kEdges) {
        const QColor& colour = night.*edge.text;
        const QColor around = backgroundOf(night, edge);
        const double ratio = contrast(colour, around);
        EXPECT_GE(ratio, 3.0) << edge.what << ": " << colour.name().toStdString() << " on "
                              << around.name().toStdString();
        std::printf("night  %-45s %s on %s  %5.2f:1\n", edge.what, qPrintable(colour.name()),
                    qPrintable(around.name()), ratio);
    }
    // The overlay blended over the page must lower the page's luminance, which fails if the
    // overlay is fully transparent or lighter than the page.
    const QColor dimmedPage = shown(night.sheetOverlay, night.groupedBackground);
    EXPECT_LT(luminance(dimmedPage), luminance(night.groupedBackground)) << "the dimming shows";
    // Black over the slate bars can make them at most 1.48:1 darker: most of that.
    const QColor dimmedBar = shown(night.sheetOverlay, night.barTint);
    // The bar is measured against its own dimmed copy, with no text involved, and 1.3:1 is the
    // least darkening accepted.
    EXPECT_GE(contrast(dimmedBar, night.barTint), 1.3) << "the bars darken under an alert";
}

// The day colours are the application's own and stay as they are; their
// figures are printed for the record, not held to the bar.
TEST(ThemeTest, ReportsTheDayContrasts)
{
    const Palette& day = Theme::day();
    // below counts the day pairs under 4.5:1; it is only printed and never asserted on.
    int below = 0;
    for (const Pair& pair : kPairs) {
        const QColor background = backgroundOf(day, pair);
        const double ratio = contrast(day.*pair.text, background);
        below += ratio < 4.5 ? 1 : 0;
        // A day row gets a "< AA" marker after its ratio when it falls short, so shortfalls are
        // easy to find in the log.
        std::printf("day    %-45s %s on %s  %5.2f:1%s\n", pair.what,
                    qPrintable((day.*pair.text).name()), qPrintable(background.name()), ratio,
                    ratio < 4.5 ? "  < AA" : "");
    }
    // %zu matches the size_t that std::size returns.
    std::printf("day pairs below 4.5:1: %d of %zu\n", below, std::size(kPairs));
    // This is the only day pair held to a bar, and it must be strictly above 4.5: question text on
    // the question view.
    EXPECT_GT(contrast(day.questionText, day.questionBackground), 4.5);
}

// The marks of a marked question are new: they read at 4.5:1 by day too,
// and the right and the wrong mark differ from each other and from the view.
TEST(ThemeTest, TheMarksOfAMarkedQuestionReadByDayAndByNight)
{
    // Each row pairs a text role with the mark it is read on: choices use the question text and
    // blanks use the field text.
    const Role marks[][2] = {{&Palette::questionText, &Palette::rightChoice},
                             {&Palette::questionText, &Palette::wrongChoice},
                             {&Palette::fieldText, &Palette::rightBlank},
                             {&Palette::fieldText, &Palette::wrongBlank}};
    // The same checks run over both palettes in turn.
    for (const Palette* palette : {&Theme::day(), &Theme::night()}) {
        for (const auto& mark : marks)
            EXPECT_GE(contrast(palette->*mark[0], palette->*mark[1]), 4.5)
                << (palette->*mark[1]).name().toStdString();
        // QColor equality is exact, so these checks only require the colours not to be identical;
        // how far apart they look is not measured.
        EXPECT_NE(palette->rightChoice, palette->wrongChoice);
        EXPECT_NE(palette->rightChoice, palette->questionBackground);
        EXPECT_NE(palette->wrongChoice, palette->questionBackground);
        EXPECT_NE(palette->rightBlank, palette->wrongBlank);
    }
}

// The focus ring is a line of focusRing between two of focusHalo. Against
// any colour b, max(contrast(ring, b), contrast(halo, b)) is at least the
// square root of contrast(ring, halo): at 9:1 or more, one of them stands
// out at 3:1 from whatever lies around a control, by day and by night. The
// stand-in draws the ring in the theme's colours.
TEST(ThemeTest, TheFocusRingStandsOutAgainstAnything)
{
    for (const Palette* palette : {&Theme::day(), &Theme::night()}) {
        // At 9:1 or more between ring and halo, the square-root bound above guarantees 3:1 against
        // any background; the loop below then measures the common surfaces directly.
        EXPECT_GE(contrast(palette->focusRing, palette->focusHalo), 9.0)
            << palette->focusRing.name().toStdString();
        // The surfaces a ring lies on, checked too for the record.
        for (const QColor& around : {palette->groupedBackground, palette->background,
                                     palette->barTint, palette->questionBarTint, palette->rowHeld,
                                     palette->alertBackground, palette->action})
            EXPECT_GE(std::max(contrast(palette->focusRing, around),
                               contrast(palette->focusHalo, around)),
                      3.0)
                << around.name().toStdString();
    }
    // setIsNightOn copies the active palette's ring and halo into the platform's Appearance, so
    // the switch must follow the theme in both directions.
    AppDelegate app;
    app.setIsNightOn(true);
    EXPECT_EQ(Appearance::current().focusRing, Theme::night().focusRing);
    EXPECT_EQ(Appearance::current().focusHalo, Theme::night().focusHalo);
    app.setIsNightOn(false);
    EXPECT_EQ(Appearance::current().focusRing, Theme::day().focusRing);
    EXPECT_EQ(Appearance::current().focusHalo, Theme::day().focusHalo);
}

// Screens that follow night mode take the night palette exactly while it is on.
TEST(ThemeTest, TheCurrentPaletteAndFontFollowTheApplicationSettings)
{
    // Before any AppDelegate exists, the theme answers with the day palette and a 14 pixel
    // question font.
    EXPECT_EQ(&Theme::current(), &Theme::day()) << "no application yet: day";
    EXPECT_EQ(Theme::questionFontPixels(), 14);
    AppDelegate app;
    app.setIsNightOn(true);
    // A common font size of 17.6 gives a question font of 18 pixels.
    app.setCommonFontSize(17.6f);
    EXPECT_TRUE(Theme::nightOn());
    EXPECT_EQ(&Theme::current(), &Theme::night());
    EXPECT_EQ(Theme::questionFont().pixelSize(), 18);
    app.setIsNightOn(false);
    EXPECT_EQ(&Theme::current(), &Theme::day());
}

// Night mode reaches the stand-in's own widgets and every screen that
// follows the theme; turning it off gives back the day look exactly.
TEST(ThemeTest, NightModeRepaintsThePlatformLookAndTellsTheScreens)
{
    AppDelegate app;
    QObject screen;
    int repaints = 0;
    // follow ties the callback to screen, and it runs once for each real change of night mode.
    Theme::follow(&screen, [&repaints] { ++repaints; });

    app.setIsNightOn(true);
    EXPECT_EQ(repaints, 1);
    // look is a reference to the live Appearance, so after night mode is turned off the loop below
    // reads the restored colours through it.
    const Appearance& look = Appearance::current();
    EXPECT_EQ(look.cell, Theme::night().background);
    EXPECT_EQ(look.groupedTable, Theme::night().groupedBackground);
    EXPECT_EQ(look.barTint, Theme::night().barTint);
    EXPECT_EQ(look.alertBox, Theme::night().alertBackground);
    // The application-wide QPalette changes as well, not only the Appearance.
    EXPECT_EQ(QApplication::palette().color(QPalette::WindowText), Theme::night().primaryText);
    app.setIsNightOn(true);
    // Setting the mode it is already in leaves the count alone, so repaints come only from real
    // changes.
    EXPECT_EQ(repaints, 1) << "no change, no repaint";

    app.setIsNightOn(false);
    EXPECT_EQ(repaints, 2);
    // standard is the day look the platform began with, and every colour that night mode touched
    // must come back to it exactly.
    const Appearance standard = Appearance::standard();
    // The pairs are built after the switch back to day, and the failure message prints the colour
    // with its alpha, so a change in alpha alone shows up.
    for (const auto& [now, before] : {std::pair{look.plainTable, standard.plainTable},
                                      {look.groupedTable, standard.groupedTable},
                                      {look.cell, standard.cell},
                                      {look.cellHeld, standard.cellHeld},
                                      {look.separator, standard.separator},
                                      {look.barTint, standard.barTint},
                                      {look.alertBox, standard.alertBox},
                                      {look.alertText, standard.alertText},
                                      {look.alertButton, standard.alertButton},
                                      {look.alertDivider, standard.alertDivider},
                                      {look.alertEdge, standard.alertEdge},
                                      {look.alertBackdrop, standard.alertBackdrop},
                                      {look.switchOn, standard.switchOn}})
        EXPECT_EQ(now, before) << now.name(QColor::HexArgb).toStdString();
    EXPECT_NE(QApplication::palette().color(QPalette::WindowText), Theme::night().primaryText);
}

// By night every role of the widgets' palette comes from the theme and its
// text reads against what it is drawn on, in the active and inactive window
// alike; by day the style's own palette stays as it is.
TEST(ThemeTest, TheWidgetPaletteIsTheThemesByNightAndTheStylesByDay)
{
    const QPalette standard = QApplication::palette();
    // Given the day palette, widgetPalette returns the style's palette it was handed, unchanged.
    EXPECT_EQ(Theme::widgetPalette(Theme::day(), standard), standard);

    const Palette& night = Theme::night();
    const QPalette palette = Theme::widgetPalette(night, standard);
    // Each row names a text role, the role it is drawn on and the theme colours both must hold;
    // links and bright text have no background role of their own, so they are read against Window.
    const struct {
        const char* what;
        QPalette::ColorRole text;
        QPalette::ColorRole background;
        QColor expectedText;
        QColor expectedBackground;
    } rows[] = {
        {"window", QPalette::WindowText, QPalette::Window, night.primaryText,
         night.groupedBackground},
        {"button", QPalette::ButtonText, QPalette::Button, night.primaryText,
         night.pressedBackground},
        {"field", QPalette::Text, QPalette::Base, night.fieldText, night.fieldBackground},
        {"tool tip", QPalette::ToolTipText, QPalette::ToolTipBase, night.alertTitle,
         night.alertBackground},
        {"selection", QPalette::HighlightedText, QPalette::Highlight, night.buttonTitle,
         night.action},
        {"link", QPalette::Link, QPalette::Window, night.linkText, night.groupedBackground},
        {"bright text", QPalette::BrightText, QPalette::Window, night.alertText,
         night.groupedBackground},
    };
    // Both the Active and the Inactive group are checked, so the night look also holds while the
    // window is not focused.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        for (const auto& row : rows) {
            const QColor text = palette.color(group, row.text);
            const QColor background = palette.color(group, row.background);
            EXPECT_EQ(text, row.expectedText) << row.what;
            EXPECT_EQ(background, row.expectedBackground) << row.what;
            EXPECT_GE(contrast(text, background), 4.5) << row.what;
        }
    }
    // Hint text is the placeholder role, and it is held to 3:1 only.
    EXPECT_GE(contrast(palette.color(QPalette::PlaceholderText), night.fieldBackground), 3.0)
        << "a field's hint reads on the light field";
    // Disabled text must differ from the enabled colour and still keep 2:1 against the disabled
    // window colour.
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText}) {
        const QColor disabled = palette.color(QPalette::Disabled, role);
        EXPECT_NE(disabled, palette.color(QPalette::Active, role)) << "disabled text looks so";
        EXPECT_GE(contrast(disabled, palette.color(QPalette::Disabled, QPalette::Window)), 2.0);
    }
}

// A widget made while night mode is on, with no colours of its own, is
// drawn in the night look; turning night mode off gives the day palette back.
TEST(ThemeTest, AWidgetWithNoColoursOfItsOwnFollowsNightMode)
{
    // The palette is saved before any AppDelegate exists, to serve as the day baseline later.
    const QPalette day = QApplication::palette();
    AppDelegate app;
    // Night mode comes on before the widgets are made, so widgets with no colours of their own
    // take the night palette from the application.
    app.setIsNightOn(true);
    QWidget page;
    page.resize(200, 100);
    // Without auto-fill the page would not paint its Window colour, and the grab below could not
    // show it.
    page.setAutoFillBackground(true);
    auto* button = new QPushButton(QStringLiteral("按钮"), &page);
    auto* field = new QLineEdit(&page);
    auto* box = new QCheckBox(QStringLiteral("选项"), &page);
    const Palette& night = Theme::night();
    EXPECT_EQ(page.palette().color(QPalette::Window), night.groupedBackground);
    EXPECT_EQ(button->palette().color(QPalette::ButtonText), night.primaryText);
    EXPECT_EQ(button->palette().color(QPalette::Button), night.pressedBackground);
    EXPECT_EQ(box->palette().color(QPalette::WindowText), night.primaryText);
    EXPECT_EQ(field->palette().color(QPalette::Base), night.fieldBackground);
    EXPECT_EQ(field->palette().color(QPalette::Text), night.fieldText);
    // The bottom-right pixel of the 200 by 100 page shows that the night background is actually
    // painted, not only set.
    EXPECT_EQ(page.grab().toImage().pixelColor(199, 99), night.groupedBackground);

    app.setIsNightOn(false);
    // Turning night mode off brings back the saved application palette exactly, so a button made
    // now takes the day text colour.
    EXPECT_EQ(QApplication::palette(), day);
    const QPushButton byDay(QStringLiteral("按钮"));
    EXPECT_EQ(byDay.palette().color(QPalette::ButtonText), day.color(QPalette::ButtonText));
}

TEST(ThemeTest, StyleSheetsGetOpaqueColoursByNameAndTranslucentOnesWithAlpha)
{
    // An opaque colour becomes its lowercase #rrggbb name. A colour with alpha below 255 becomes
    // rgba with the alpha as an integer from 0 to 255, here 230. textStyle wraps the colour in a
    // color declaration.
    EXPECT_EQ(Theme::css(QColor(0xF2, 0xF2, 0xF2)), QStringLiteral("#f2f2f2"));
    EXPECT_EQ(Theme::css(QColor(51, 51, 51, 230)), QStringLiteral("rgba(51, 51, 51, 230)"));
    EXPECT_EQ(Theme::textStyle(QColor(0x31, 0x31, 0x31)), QStringLiteral("color: #313131;"));
}

// The day colours the screens drew before they came from the theme.
TEST(ThemeTest, DayColoursAreTheScreensOwn)
{
    const Palette& day = Theme::day();
    const struct {
        const char* what;
        QColor role;
        QColor expected;
    } rows[] = {
        {"page", day.groupedBackground, QColor(0xF2, 0xF2, 0xF2)},
        {"navigation bar", day.barTint, QColor(0x0F, 0x47, 0xAC)},
        {"question bar", day.questionBarTint, QColor(0x0F, 0x46, 0xAC)},
        {"question text", day.questionText, QColor(0x31, 0x31, 0x31)},
        {"question view", day.questionBackground, Qt::white},
        {"confirm", day.confirm, QColor(0xD2, 0x6E, 0x32)},
        {"wrong bar", day.wrongAnswer, QColor(0x9D, 0xCA, 0x39)},
        {"right bar", day.rightAnswer, QColor(0x23, 0x9F, 0xE8)},
        {"unanswered bar", day.unanswered, QColor(0xEA, 0x70, 0x02)},
        {"tab line", day.tabIndicator, QColor(0x00, 0x7A, 0xFF)},
    };
    // The colours are compared by name(), which holds only red, green and blue, so a difference in
    // alpha would not fail these rows.
    for (const auto& row : rows)
        EXPECT_EQ(row.role.name(), row.expected.name()) << row.what;
}

} // namespace
