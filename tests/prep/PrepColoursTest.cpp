// The exam room's night colours: every text colour against each background
// it is drawn on reaches the WCAG AA contrast for body text, 4.5:1.
#include "prep/PrepColours.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace {

// WCAG 2 relative luminance of an sRGB colour.
double luminance(const QColor& colour)
{
    // Linearises one channel given in 0 to 1. The straight segment covers only very dark values;
    // above 0.04045 the power curve applies. For 0x76, 0.4627 becomes about 0.181.
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    // The weights sum to 1, so a grey's luminance equals its linearised channel: 0x76 gives about
    // 0.181.
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}

// The ratio does not depend on argument order, since the lighter luminance always goes on top.
double contrast(const QColor& one, const QColor& other)
{
    const double lighter = std::max(luminance(one), luminance(other));
    const double darker = std::min(luminance(one), luminance(other));
    // The 0.05 added to both keeps the ratio finite and caps it at 21: white over black is 1.05 /
    // 0.05. Equal colours give 1.
    return (lighter + 0.05) / (darker + 0.05);
}

TEST(PrepColoursTest, TheContrastMeasureMatchesKnownPairs)
{
    EXPECT_NEAR(contrast(Qt::white, Qt::black), 21.0, 1e-9);
    EXPECT_NEAR(contrast(Qt::white, Qt::white), 1.0, 1e-9);
    // 0x767676 on white: 1.05 / (0.181 + 0.05) ≈ 4.54, just over the 4.5 threshold. That makes it
    // a check near the boundary.
    EXPECT_NEAR(contrast(QColor(0x76, 0x76, 0x76), Qt::white), 4.54, 0.01);
}

TEST(PrepColoursTest, EveryNightTextReadsAgainstItsBackground)
{
    const PrepColours night = PrepColours::night();
    const QColor white(Qt::white);
    struct Pair {
        const char* what;
        QColor text;
        QColor background;
    };
    const Pair pairs[] = {
        {"titles on the page", night.text, night.page},
        {"titles on a card", night.text, night.card},
        {"exam date and axis labels on a card", night.secondary, night.card},
        {"empty history and the paper's source on the page", night.secondary, night.page},
        {"days left on the date card", night.countdown, night.card},
        {"failed verdict on the report", night.countdown, night.page},
        {"invitation to set a date", night.invitation, night.card},
        {"passed verdict on the report", night.passed, night.page},
        {"全真模考 and 开始考试", white, night.action},
        {"those buttons held down", white, night.actionHeld},
        {"a paper row held down", night.text, night.pressed},
        {"the navigation bar's title", white, night.bar},
    };
    // Every pair is measured even after a failure. The message names the pair and both hex
    // colours, and printf logs each ratio, passing ones too.
    for (const Pair& pair : pairs) {
        const double ratio = contrast(pair.text, pair.background);
        EXPECT_GE(ratio, 4.5) << pair.what << ": " << pair.text.name().toStdString() << " on "
                              << pair.background.name().toStdString();
        std::printf("%-50s %s on %s  %.2f:1\n", pair.what, qPrintable(pair.text.name()),
                    qPrintable(pair.background.name()), ratio);
    }
}

} // namespace
