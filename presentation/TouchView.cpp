#include "presentation/TouchView.h"

#include "shell/AppDelegate.h"

#include <QMouseEvent>

void TouchView::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    if (!rect().contains(event->position().toPoint()))
        return;
    if (AppDelegate* app = AppDelegate::currentAppDelegate())
        app->showimage(pixmap());
}
