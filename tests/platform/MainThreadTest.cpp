#include "platform/core/MainThread.h"

#include <QSemaphore>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

QThread* mainThread()
{
    return QCoreApplication::instance()->thread();
}

// The result is made on the worker and moved, not shared: a move-only
// value that only the main thread reads once it has arrived.
TEST(MainThreadTest, WorkRunsOnThePoolAndDoneOnTheMainThreadWithTheResult)
{
    QThreadPool pool;
    QObject receiver;
    std::atomic<QThread*> workedOn = nullptr;
    QThread* doneOn = nullptr;
    std::vector<int> received;
    bool done = false;
    runThenOnMainThread(
        pool, &receiver,
        [&workedOn] {
            workedOn = QThread::currentThread();
            return std::make_unique<std::vector<int>>(std::vector<int>{1, 2, 3});
        },
        [&](std::unique_ptr<std::vector<int>> result) {
            doneOn = QThread::currentThread();
            received = std::move(*result);
            done = true;
        });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }));
    EXPECT_NE(workedOn.load(), mainThread());
    EXPECT_EQ(doneOn, mainThread());
    EXPECT_EQ(received, (std::vector<int>{1, 2, 3}));
}

TEST(MainThreadTest, WorkWithoutAResultCallsDoneWithNothing)
{
    QThreadPool pool;
    QObject receiver;
    bool done = false;
    runThenOnMainThread(
        pool, &receiver, [] {}, [&] { done = QThread::currentThread() == mainThread(); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }));
}

// The receiver goes while the work runs, or after the result is queued but
// before the main thread takes it: done never runs, and what it held is let go.
TEST(MainThreadTest, DoneIsDroppedWhenItsReceiverWentMeanwhile)
{
    for (const bool whileQueued : {false, true}) {
        SCOPED_TRACE(whileQueued ? "gone while queued" : "gone while working");
        QThreadPool pool;
        auto receiver = std::make_unique<QObject>();
        QSemaphore mayFinish;
        auto held = std::make_shared<int>(7);
        bool ran = false;
        runThenOnMainThread(
            pool, receiver.get(),
            [&mayFinish] {
                mayFinish.acquire();
                return 42;
            },
            [&ran, held](int) { ran = true; });
        if (whileQueued) {
            mayFinish.release();
            pool.waitForDone(); // the result is queued, not yet delivered
            receiver.reset();
        } else {
            receiver.reset();
            mayFinish.release();
            pool.waitForDone();
        }
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        EXPECT_FALSE(ran);
        EXPECT_EQ(held.use_count(), 1) << "the dropped call let go of what it held";
    }
}

// Calls posted from several threads all run on the main thread: the counter
// they share is a plain int, which only the main thread touches.
TEST(MainThreadTest, PostsFromManyThreadsAllRunOnTheMainThread)
{
    QObject receiver;
    const MainThreadReceiver toReceiver(&receiver);
    int calls = 0;
    int offMain = 0;
    std::vector<std::thread> posters;
    for (int t = 0; t < 4; ++t) {
        posters.emplace_back([&toReceiver, &calls, &offMain] {
            for (int i = 0; i < 100; ++i)
                toReceiver.post([&calls, &offMain] {
                    ++calls;
                    offMain += QThread::currentThread() == mainThread() ? 0 : 1;
                });
        });
    }
    for (std::thread& poster : posters)
        poster.join();
    ASSERT_TRUE(QTest::qWaitFor([&] { return calls == 400; }));
    EXPECT_EQ(offMain, 0);
}

} // namespace
