// The guard between starts on one home folder: a later start reaches the
// first, homes apart never meet, and neither a killed nor a hung holder keeps
// a start from running.
#include "platform/core/InstanceGuard.h"
#include "tests/support/ServerProcess.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <future>
#include <memory>

namespace {

using namespace std::chrono_literals;
using Role = InstanceGuard::Role;

constexpr int kPatienceMs = 60000;

// A later start's claim, made on another thread while this one's event loop
// lets the guards made here answer.
Role claimFromAnotherThread(const QString& folder,
                            std::chrono::milliseconds timeout = InstanceGuard::kAnswerTimeout)
{
    std::future<Role> claimed = std::async(std::launch::async, [folder, timeout] {
        InstanceGuard later(folder);
        return later.claim(timeout);
    });
    waitUntil([&] { return claimed.wait_for(0ms) == std::future_status::ready; }, kPatienceMs);
    return claimed.get();
}

QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

QString lockFileOf(const QString& folder)
{
    return QDir(folder).filePath(QStringLiteral("instance.lock"));
}

// orvane-instance-holder holding a folder, in a process of its own.
class Holder {
public:
    explicit Holder(const QString& folder)
    {
        m_process.start(QStringLiteral(ORVANE_INSTANCE_HOLDER), {folder});
    }
    ~Holder() { kill(); }

    // Whether the holder says line before it says anything else or ends.
    bool says(const QByteArray& line)
    {
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(kPatienceMs))
                return false;
        }
        return m_process.readLine().trimmed() == line;
    }
    void signal(int number) { ::kill(pid_t(m_process.processId()), number); }
    // Ends it at once, as a crash would: it leaves its lock and socket.
    void kill()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        signal(SIGKILL);
        m_process.waitForFinished(kPatienceMs);
    }

private:
    QProcess m_process;
};

TEST(InstanceGuardTest, ALaterStartOnTheSameHomeRaisesTheFirstAndWritesNothing)
{
    QTemporaryDir home;
    InstanceGuard first(home.path());
    ASSERT_EQ(first.claim(), Role::First);
    ASSERT_TRUE(first.listen());
    QSignalSpy raised(&first, &InstanceGuard::raiseRequested);
    const QByteArray lock = [&] {
        QFile file(lockFileOf(home.path()));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    ASSERT_FALSE(lock.isEmpty());
    // The application runs for hours: the lock's age does not make it stale.
    QFile aged(lockFileOf(home.path()));
    ASSERT_TRUE(aged.open(QIODevice::ReadWrite));
    ASSERT_TRUE(aged.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                 QFileDevice::FileModificationTime));
    aged.close();
    const qint64 folderChanged = QFileInfo(home.path()).lastModified().toMSecsSinceEpoch();

    EXPECT_EQ(claimFromAnotherThread(home.path()), Role::Raised);
    EXPECT_EQ(raised.count(), 1);
    EXPECT_EQ(claimFromAnotherThread(home.path()), Role::Raised);
    EXPECT_EQ(raised.count(), 2);
    EXPECT_EQ(entriesOf(home.path()), QStringList{QStringLiteral("instance.lock")});
    EXPECT_EQ(QFileInfo(home.path()).lastModified().toMSecsSinceEpoch(), folderChanged)
        << "nothing was made in the folder, not even for a moment";
    QFile file(lockFileOf(home.path()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), lock) << "the first's lock is left as it was";
}

TEST(InstanceGuardTest, HomesApartDoNotMeet)
{
    QTemporaryDir one, other;
    InstanceGuard inOne(one.path()), inOther(other.path());
    ASSERT_EQ(inOne.claim(), Role::First);
    ASSERT_EQ(inOther.claim(), Role::First) << "one home held does not hold another";
    ASSERT_TRUE(inOne.listen());
    ASSERT_TRUE(inOther.listen());
    QSignalSpy oneRaised(&inOne, &InstanceGuard::raiseRequested);
    QSignalSpy otherRaised(&inOther, &InstanceGuard::raiseRequested);

    EXPECT_EQ(claimFromAnotherThread(other.path()), Role::Raised);
    EXPECT_EQ(oneRaised.count(), 0);
    EXPECT_EQ(otherRaised.count(), 1);
}

// The first holds the lock at once but answers only once its application
// runs; a later start asking meanwhile waits for it, or takes the home when
// the first ends instead.
TEST(InstanceGuardTest, ALaterStartWaitsForAFirstStillStartingOrEnding)
{
    const struct {
        const char* firstThen;
        std::function<void(std::unique_ptr<InstanceGuard>&)> act;
        Role later;
    } cases[] = {
        {"listens", [](std::unique_ptr<InstanceGuard>& first) { first->listen(); }, Role::Raised},
        {"ends", [](std::unique_ptr<InstanceGuard>& first) { first.reset(); }, Role::First},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.firstThen);
        QTemporaryDir home;
        auto first = std::make_unique<InstanceGuard>(home.path());
        ASSERT_EQ(first->claim(), Role::First);
        QObject scope;
        QTimer::singleShot(300ms, &scope, [&] { c.act(first); });
        EXPECT_EQ(claimFromAnotherThread(home.path(), 20s), c.later);
    }
}

TEST(InstanceGuardTest, TheLockOfAKilledHolderIsTakenOver)
{
    QTemporaryDir home;
    Holder holder(home.path());
    ASSERT_TRUE(holder.says("first"));
    ASSERT_TRUE(holder.says("listening"));
    holder.kill();
    ASSERT_TRUE(QFile::exists(lockFileOf(home.path()))) << "a killed holder leaves its lock";

    InstanceGuard next(home.path());
    ASSERT_EQ(next.claim(), Role::First);
    ASSERT_TRUE(next.listen()) << "the socket the holder left is removed";
    QSignalSpy raised(&next, &InstanceGuard::raiseRequested);
    EXPECT_EQ(claimFromAnotherThread(home.path()), Role::Raised);
    EXPECT_EQ(raised.count(), 1);
}

TEST(InstanceGuardTest, AHungHolderKeepsALaterStartOnlyForItsWait)
{
    QTemporaryDir home;
    Holder holder(home.path());
    ASSERT_TRUE(holder.says("first"));
    ASSERT_TRUE(holder.says("listening"));
    holder.signal(SIGSTOP); // alive, holding the lock, answering nothing

    InstanceGuard next(home.path());
    EXPECT_EQ(next.claim(500ms), Role::First);
    qint64 pid = 0;
    ASSERT_TRUE(QLockFile(lockFileOf(home.path())).getLockInfo(&pid, nullptr, nullptr));
    EXPECT_EQ(pid, QCoreApplication::applicationPid());
    ASSERT_TRUE(next.listen());
    QSignalSpy raised(&next, &InstanceGuard::raiseRequested);
    EXPECT_EQ(claimFromAnotherThread(home.path()), Role::Raised);
    EXPECT_EQ(raised.count(), 1) << "later starts reach the one that took over";
}

} // namespace
