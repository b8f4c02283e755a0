/*
 * Opens a picture from a question text full screen, on a mouse release inside it or on Space or
 * Enter, by handing its pixmap to the app delegate.
 */
#include "presentation/TouchView.h"

#include "shell/AppDelegate.h"

#include <QKeyEvent>
#include <QMouseEvent>

TouchView::TouchView(QWidget* parent) : QLabel(parent)
{
    setFocusPolicy(Qt::TabFocus);
}

void TouchView::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    // A release outside the picture's rect cancels, as a button press would.
    if (rect().contains(event->position().toPoint()))
        showFullScreen();
}

void TouchView::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter: showFullScreen(); break;
    // Other keys go to QLabel and are not accepted here.
    default: QLabel::keyPressEvent(event); return;
    }
    event->accept();
}

void TouchView::showFullScreen()
{
    // Nothing happens when there is no app delegate.
    if (AppDelegate* app = AppDelegate::currentAppDelegate())
        app->showimage(pixmap());
}
