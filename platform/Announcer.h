#pragma once

#include <QString>

class QWidget;

// Has a screen reader say a short text at once (a page turned, a verdict), as
// a web page's live region would. Qt 6.4 has no announcement event, so the
// text becomes the name of a one-point alert region of the window that shows
// itself anew: screen readers present an alert as it appears, and bridges
// that take Qt's alert event hear that too.
namespace Announcer {

// Announces text in the window of context.
void announce(QWidget* context, const QString& text);

// The text announced last in the window of context; empty before the first.
QString lastAnnouncement(const QWidget* context);

} // namespace Announcer
