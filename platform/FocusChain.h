#pragma once

class QWidget;

// Where Tab goes: only to controls a person can see on the window's top
// layer. A stop takes Tab, is visible and enabled, lies on the page its
// pager shows (a scroll view that scrolls by whole pages) and is not covered
// by anything at its centre: not by a stack presented over it, an alert, a
// busy overlay or a sheet. A scroll view that scrolls freely brings a stop
// out of sight into view. Inside a list that Tab stops at, the controls of
// a row are stops only while the row is the current one; a list without rows
// is none.
namespace FocusChain {

bool isStop(const QWidget* widget);

// The stop after from (before it, when not forward) in the window's focus
// order, wrapping around; from none, the first (or last). None when the
// window has no stop.
QWidget* next(QWidget* window, QWidget* from, bool forward);

// Scrolls every freely scrolling view around widget to show it.
void bringIntoView(QWidget* widget);

} // namespace FocusChain
