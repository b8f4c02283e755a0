#pragma once

#include <QColor>
#include <QRect>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

class QWidget;

// Contrast as a person sees it, measured in the window's own pixels as drawn
// (never in the colours the code asked for), on the layer a person sees: the
// topmost stack or alert. Every shown text and control is read where it is
// not covered: its ink is the strongest colour drawn on more than a few of
// its pixels (antialiasing only blends ink towards the surface), and the
// surface is what lies around that ink's own pixels (a title on a tile
// stands on the tile, not on the page).
//
//   text      4.5:1, and never on a light surface by night (a white field,
//             a white bar or calendar left from the day);
//   graphics  3:1: icons, image buttons, a choice's ring or box, a tick
//             box's box, switches;
//   edges     3:1: an alert's box against the dimmed window around it, and a
//             framed field against what it stands on.
//
// Pictures inside a question (a bank's own images) are left as they are, and
// so are disabled controls, which WCAG lets look faint.
namespace ContrastSweep {

// WCAG 2 relative luminance and contrast ratio.
double luminance(const QColor& colour);
double contrast(const QColor& one, const QColor& other);

struct Fault {
    QString what; // the widget: class, object name, text
    QRect area;   // in the window, in points
    QString why;  // the rule it breaks, with the figures
};

// The faults of the window as drawn now; night asks for dark surfaces too.
QList<Fault> faults(QWidget* window, bool night);
QStringList describe(const QList<Fault>& faults);

// Succeeds when the window's shown layer reads at night; lists every fault otherwise.
::testing::AssertionResult readsAtNight(QWidget* window);

} // namespace ContrastSweep
