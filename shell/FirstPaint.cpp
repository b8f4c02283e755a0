#include "shell/FirstPaint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <vector>

namespace {

// Watches the paint events of every widget (a window wholly covered by its
// children never gets one of its own); the pass ends once the events it sent
// have been handled, so the callbacks run on the next turn.
class FirstPaintWatcher : public QObject {
public:
    static FirstPaintWatcher& instance()
    {
        static QPointer<FirstPaintWatcher> watcher;
        if (!watcher)
            watcher = new FirstPaintWatcher(QCoreApplication::instance());
        return *watcher;
    }

    void add(QObject* context, std::function<void()> callback)
    {
        if (m_done) {
            QTimer::singleShot(0, context, std::move(callback));
            return;
        }
        m_waiting.push_back({context, std::move(callback)});
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            QTimer::singleShot(0, this, [this] { runWaiting(); });
        }
        return false;
    }

private:
    struct Waiting {
        QPointer<QObject> context;
        std::function<void()> callback;
    };

    explicit FirstPaintWatcher(QObject* application) : QObject(application)
    {
        application->installEventFilter(this);
    }

    void runWaiting()
    {
        m_done = true;
        QCoreApplication::instance()->removeEventFilter(this);
        std::vector<Waiting> waiting;
        waiting.swap(m_waiting);
        for (Waiting& entry : waiting) {
            if (entry.context)
                entry.callback();
        }
    }

    bool m_seen = false;
    bool m_done = false;
    std::vector<Waiting> m_waiting;
};

} // namespace

namespace FirstPaint {

void afterFirstPaint(QObject* context, std::function<void()> callback)
{
    FirstPaintWatcher::instance().add(context, std::move(callback));
}

void quitAfterFirstPaint()
{
    QCoreApplication* application = QCoreApplication::instance();
    afterFirstPaint(application, [application] {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        std::printf("first-paint-ns %lld\n",
                    static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
        std::fflush(stdout);
        application->quit();
    });
}

} // namespace FirstPaint
