#pragma once

#include <QColor>
#include <QString>

class BaseViewController;
class QWidget;

// The exam room's colours by day and by night. Night follows the practice
// screen: a near-black page, the bar's slate for cards and rows, white text;
// its accents are lightened so that each text keeps a contrast of at least
// 4.5:1 against what it stands on.
struct PrepColours {
    QColor page;       // the screen behind everything
    QColor card;       // cards, paper rows and the chart
    QColor pressed;    // a paper row held down
    QColor text;       // titles and body text
    QColor secondary;  // the exam date, the empty history, axis labels
    QColor countdown;  // "距考试还有N天" and the failed verdict
    QColor invitation; // the line inviting the user to set a date
    QColor passed;     // the passed verdict
    QColor action;     // 全真模考 and 开始考试, under white text
    QColor actionHeld; // those two held down
    QColor bar;        // the navigation bar, under its white title

    static PrepColours day();
    static PrepColours night();
    // Night when the application's night mode is on.
    static PrepColours current();
    static bool nightOn();

    // "color: #rrggbb;" for a style sheet.
    static QString textStyle(const QColor& colour);
    // The text colour of a label or other widget that draws with WindowText.
    static void setText(QWidget* widget, const QColor& colour);
    // A screen's page and the navigation bar above it; restoreBar gives the
    // bar back its day colour when the screen goes.
    static void paintScreen(BaseViewController* screen, const PrepColours& colours);
    static void restoreBar(BaseViewController* screen);
};
