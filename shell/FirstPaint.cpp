#include "shell/FirstPaint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

namespace {

// Watches the paint events of every widget: a window wholly covered by its
// children never gets one of its own.
class FirstPaintWatcher : public QObject {
public:
    explicit FirstPaintWatcher(QObject* application) : QObject(application)
    {
        application->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The pass ends once the events it sent have been handled: quit on the next turn.
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
        }
        return false;
    }

private:
    bool m_seen = false;
};

} // namespace

namespace FirstPaint {

void quitAfterFirstPaint()
{
    new FirstPaintWatcher(QCoreApplication::instance());
}

} // namespace FirstPaint
