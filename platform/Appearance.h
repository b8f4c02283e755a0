#pragma once

#include <QColor>
#include <QObject>

// The colours the stand-in's own widgets draw with: tables, rows, alerts
// and the navigation bar. The application sets them from its theme; widgets
// already on screen repaint on AppearanceNotifier::changed, new ones read
// current() when they are made.
struct Appearance {
    QColor plainTable;   // a plain table's page
    QColor groupedTable; // a grouped table's page
    QColor cell;         // a row that chose no colour of its own
    QColor cellHeld;     // a row held down or selected
    QColor separator;    // the line between rows
    QColor barTint;      // a navigation bar nobody tinted otherwise
    QColor alertBox;
    QColor alertText;
    QColor alertButton;   // the buttons' titles
    QColor alertDivider;  // the line above the buttons
    QColor alertEdge;     // the box's frame
    QColor alertBackdrop; // over the window beneath an alert
    QColor switchOn;      // a switch's track while it is on
    QColor switchOff;     // a switch's track while it is off
    QColor switchEdge;    // the outline of a switch's track
    // The focus ring: a line of focusRing between two of focusHalo, one of
    // them standing out against whatever lies around the control.
    QColor focusRing;
    QColor focusHalo;

    // The stand-in's look by day.
    static Appearance standard();
    static const Appearance& current();
    // Takes the colours and tells everything on screen.
    static void set(const Appearance& appearance);
};

class AppearanceNotifier : public QObject {
    Q_OBJECT

public:
    static AppearanceNotifier& instance();

signals:
    void changed();
};
