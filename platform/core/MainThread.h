#pragma once

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QThreadPool>

#include <optional>
#include <type_traits>
#include <utility>

// Handing work done on another thread back to the main thread, for a receiver:
// a QObject of the main thread that the call belongs to. The receiver is only
// watched, never touched, off the main thread: a call runs on the main thread
// while its receiver exists and is dropped, unrun, once it is gone. Calls go
// through the application object, which outlives every receiver.
class MainThreadReceiver {
public:
    // Made on the main thread, where the receiver is known to be alive.
    explicit MainThreadReceiver(QObject* receiver) : m_receiver(receiver) {}

    // From any thread: queues call for the main thread. What call holds moves
    // with it, so nothing it carries is shared between the threads.
    template <typename Call> void post(Call call) const
    {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [receiver = m_receiver, call = std::optional<Call>(std::move(call))]() mutable {
                if (receiver)
                    (*call)();
                // What the call holds goes here, on the main thread, even when
                // the posting thread lets go of the queued call last.
                call.reset();
            },
            Qt::QueuedConnection);
    }

private:
    QPointer<QObject> m_receiver;
};

// From the main thread: runs work on pool, then done on the main thread with
// work's result (with nothing when work returns nothing), unless receiver has
// gone by then.
template <typename Work, typename Done>
void runThenOnMainThread(QThreadPool& pool, QObject* receiver, Work work, Done done)
{
    pool.start([hop = MainThreadReceiver(receiver), work = std::move(work),
                done = std::move(done)]() mutable {
        if constexpr (std::is_void_v<std::invoke_result_t<Work&>>) {
            work();
            hop.post(std::move(done));
        } else {
            hop.post(
                [result = work(), done = std::move(done)]() mutable { done(std::move(result)); });
        }
    });
}

// The same on the application's shared pool.
template <typename Work, typename Done>
void runThenOnMainThread(QObject* receiver, Work work, Done done)
{
    runThenOnMainThread(*QThreadPool::globalInstance(), receiver, std::move(work), std::move(done));
}
