// The application itself started twice on one home: the second start raises
// the running window and ends without changing a file of the home.
#include "platform/core/InstanceGuard.h"
#include "tests/support/ServerProcess.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

constexpr int kPatienceMs = 60000;
constexpr char kRaisedLine[] = "another start asked for the window: raised it";

// The folder and every entry under it with its size and modification time.
QStringList listing(const QString& folder)
{
    QStringList entries{QString::number(QFileInfo(folder).lastModified().toMSecsSinceEpoch())};
    QDirIterator walk(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                      QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        walk.next();
        const QFileInfo entry = walk.fileInfo();
        entries << QStringLiteral("%1 %2 %3")
                       .arg(QDir(folder).relativeFilePath(entry.filePath()))
                       .arg(entry.isDir() ? 0 : entry.size())
                       .arg(entry.lastModified().toMSecsSinceEpoch());
    }
    entries.sort();
    return entries;
}

// The application on home, on the offscreen platform, reading nothing of the
// machine's and reaching no service.
void prepare(QProcess& application, const QString& home)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ORVANE_HOME"), home);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("orvane.instance=true"));
    environment.insert(QStringLiteral("ORVANE_CONFIG"), QStringLiteral("/nonexistent/orvane.conf"));
    environment.insert(QStringLiteral("ORVANE_SYSTEM_CONFIG"),
                       QStringLiteral("/nonexistent/orvane.conf"));
    for (const char* service : {"ORVANE_ACCOUNT_URL", "ORVANE_CATALOGUE_URL"})
        environment.insert(QLatin1String(service), QStringLiteral("http://127.0.0.1:1"));
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    application.setProcessEnvironment(environment);
    application.setProcessChannelMode(QProcess::MergedChannels);
}

TEST(SecondStartTest, RaisesTheRunningWindowAndChangesNothingInTheHome)
{
    QTemporaryDir home;
    QProcess first;
    prepare(first, home.path());
    first.start(QStringLiteral(ORVANE_APP_EXE));
    QByteArray firstSaid;
    const auto timesRaised = [&] {
        firstSaid += first.readAll();
        return firstSaid.count(kRaisedLine);
    };
    // Once it holds the home, a start that waits long enough sees it answer:
    // from then on its event loop runs.
    ASSERT_TRUE(waitUntil(
        [&] {
            return QFileInfo::exists(QDir(home.path()).filePath(QStringLiteral("instance.lock"))) ||
                   first.state() == QProcess::NotRunning;
        },
        kPatienceMs));
    ASSERT_EQ(first.state(), QProcess::Running) << first.readAll().constData();
    InstanceGuard patient(home.path());
    ASSERT_EQ(patient.claim(60s), InstanceGuard::Role::Raised);
    ASSERT_TRUE(waitUntil([&] { return timesRaised() == 1; }, kPatienceMs))
        << firstSaid.constData();
    const QStringList before = listing(home.path());

    QProcess second;
    prepare(second, home.path());
    second.start(QStringLiteral(ORVANE_APP_EXE));
    ASSERT_TRUE(second.waitForFinished(kPatienceMs));
    const QByteArray secondSaid = second.readAll();
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << secondSaid.constData();
    EXPECT_TRUE(secondSaid.contains("asked it to raise its window")) << secondSaid.constData();
    EXPECT_EQ(listing(home.path()), before);
    EXPECT_TRUE(waitUntil([&] { return timesRaised() == 2; }, kPatienceMs))
        << firstSaid.constData();
    EXPECT_EQ(first.state(), QProcess::Running);

    first.kill();
    first.waitForFinished(kPatienceMs);
}

} // namespace
