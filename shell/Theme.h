#pragma once

#include "platform/SegmentBar.h"

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QPixmap>
#include <QString>

#include <functional>

class BaseViewController;
class QObject;
class QWidget;

// The application's colours by role, one palette by day and one by night.
// Night mode covers every screen: screens draw with current() and repaint
// when the mode changes (Theme::follow). At night every text and button
// title keeps a contrast of at least 4.5:1 against what it stands on.
struct Palette {
    // Surfaces.
    QColor groupedBackground;  // a screen's page behind lists and cards
    QColor background;         // cards, sheets, tab bars and rows on the page
    QColor pressedBackground;  // a card row held down
    QColor questionBackground; // a question view
    QColor fieldBackground;    // a field to type in: a blank, the forms' fields
    QColor fieldBorder;        // a field's frame
    QColor answerArea;         // the written-answer area
    QColor answerAreaEdge;     // its frame (by day the area's own colour: no frame shows)
    QColor searchField;        // the exam settings' number fields
    QColor searchFieldEdge;    // their frame (by day none shows)
    QColor frame;              // an outlined counter
    QColor separator;          // dividers between tabs
    QColor textBoxEdge;        // a text box's frame on a card (the note editor)
    QColor optionSeparator;    // the rule under a choice
    QColor busyOverlay;        // over a screen while it waits
    QColor sheetOverlay;       // under a sheet that slides up, and under an alert
    QColor imageOverlay;       // behind a picture shown full screen
    QColor spinner;            // the busy spinner's spokes
    QColor rowHeld;            // a list row held down or standing under the arrow keys
    QColor rowSeparator;       // the line between list rows
    QColor alertBackground;    // an alert's box
    QColor noticeBackground;   // a notice strip above a list (the catalogue received last)

    // Bars.
    QColor barTint;         // the navigation bar of every other screen, the exam settings' button
    QColor barTintHeld;     // that button held down
    QColor questionBarTint; // the bar above the question screens and the exam room
    QColor barTitle;        // titles and items on either bar

    // Text.
    QColor primaryText;   // list rows, form fields
    QColor bodyText;      // the exam room's titles and rows
    QColor questionText;  // question stems, options, the question number
    QColor secondaryText; // dates, hints, empty lists
    QColor formText;      // notes under a form
    QColor linkText;      // a text button on the page
    QColor accent;        // the invitation to set a date, the date picker's buttons
    QColor alertText;     // days left, the failed verdict, a countdown near its end
    QColor passedText;    // the passed verdict
    QColor alertTitle;    // an alert's title and message
    QColor alertButton;   // an alert's buttons
    QColor alertDivider;  // the line above an alert's buttons
    QColor alertEdge;     // an alert box's frame (by day the box's own colour: no frame shows)
    QColor switchOn;      // a switch's track while it is on
    QColor switchOff;     // a switch's track while it is off
    QColor switchEdge;    // the outline of a switch's track
    QColor noticeText;    // text on the notice strip

    // Tab bars.
    QColor tabTitle;
    QColor selectedTabTitle;
    QColor tabIndicator;

    // Buttons.
    QColor buttonTitle;     // on every filled button
    QColor action;          // 全真模考, 开始考试, an answered question on the exam card
    QColor actionHeld;      // those held down
    QColor actionDisabled;  // 开始考试 before a paper is ready, an unanswered card's frame
    QColor confirm;         // a question's 确认
    QColor confirmHeld;     // held down
    QColor nextButtonTitle; // 交卷 on the practice screen's next button
    QColor formButton;      // a form's filled button (登录, 注册, 重试)

    // The answer card's rows: a bar by state and the row's text.
    QColor rightAnswer;
    QColor rightAnswerText;
    QColor wrongAnswer;
    QColor wrongAnswerText;
    QColor unanswered;
    QColor unansweredText;

    // A marked question: the right option's row and a wrong pick's row behind
    // questionText, and the blanks (fieldText on them) right and wrong.
    QColor rightChoice;
    QColor wrongChoice;
    QColor rightBlank;
    QColor wrongBlank;
    QColor fieldText;
    QColor fieldHint; // a field's placeholder

    // The keyboard's focus ring: a line of focusRing between two of
    // focusHalo. The two differ by at least 9:1, so against any colour
    // around a control one of them reaches 3:1.
    QColor focusRing;
    QColor focusHalo;

    // Whether the palette of widgets that name no colours is made from these
    // roles (Theme::widgetPalette); otherwise the style's own palette stays.
    bool derivesWidgetPalette = false;
};

namespace Theme {

const Palette& day();
const Palette& night();
// Night while the application's night mode is on.
const Palette& current();
bool nightOn();

// Puts the whole application in the night or the day look: the colours the
// stand-in's widgets and unstyled text draw with, then a repaint of every
// screen that follows the theme. AppDelegate calls it as its flag changes.
void applyLook(bool night);
// Calls repaint, bound to context, each time night mode is turned on or off.
void follow(QObject* context, std::function<void()> repaint);
// The application palette under the colours: every role and group from the
// theme's roles when they derive it, else the style's standard palette.
QPalette widgetPalette(const Palette& colours, const QPalette& standard);

// An interface image in the look in force: by night its night drawing
// ("<name>_night.png") where one is drawn, else the image itself; and the
// name of the drawing taken, for a style sheet.
QPixmap image(const QString& name);
QString imageName(const QString& name);

// The question text's font, at the size chosen in the application settings.
int questionFontPixels();
QFont questionFont();

// A colour as a style sheet writes it: #rrggbb, or rgba(r, g, b, a) when translucent.
QString css(const QColor& colour);
// The tab bars' look: the home screen's pages and the answer card's filters.
SegmentBar::Look tabBarLook();

// "color: #rrggbb;" for a style sheet.
QString textStyle(const QColor& colour);
// The text colour of a label or other widget that draws with WindowText.
void setTextColour(QWidget* widget, const QColor& colour);
// A screen's page and the navigation bar above it; restoreBar gives the bar
// back the other screens' colour when the screen goes.
void paintScreen(BaseViewController* screen, const Palette& colours);
void restoreBar(BaseViewController* screen);

} // namespace Theme
