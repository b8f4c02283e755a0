// orvane --preview, the program itself: it opens its window on the
// source's bank and writes nothing into the user's home, its own home goes
// however the run ends, and a source that gives no bank ends it with
// orvane-bank's report and no window.
#include "tests/app/PreviewSources.h"
#include "tests/support/ServerProcess.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

constexpr int kPatienceMs = 120000;

// Every entry under folder, relative to it.
QStringList entriesUnder(const QString& folder)
{
    QStringList entries;
    QDirIterator walk(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                      QDirIterator::Subdirectories);
    while (walk.hasNext())
        entries.append(QDir(folder).relativeFilePath(walk.next()));
    entries.sort();
    return entries;
}

struct Finished {
    int exitCode = -1;
    QString out;
    QString err;
};

class PreviewRunTest : public ::testing::Test {
protected:
    // The application with HOME and the temporary folder its own, empty
    // folders, and nothing of the machine's configuration or of a test's home.
    void start(QProcess& application, const QStringList& arguments)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), m_home.path());
        environment.insert(QStringLiteral("TMPDIR"), m_temporary.path());
        // Qt makes this folder itself when none is named (under the temporary folder).
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        for (const char* variable :
             {"ORVANE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME",
              "DBUS_SESSION_BUS_ADDRESS"})
            environment.remove(QLatin1String(variable));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("ORVANE_SYSTEM_CONFIG"),
                           QStringLiteral("/nonexistent/orvane.conf"));
        application.setProcessEnvironment(environment);
        application.start(QStringLiteral(ORVANE_APP_EXE), arguments);
    }

    // A preview that ends once its window has been painted.
    Finished preview(const QString& source)
    {
        QProcess application;
        start(application,
              {QStringLiteral("--preview"), source, QStringLiteral("--exit-after-first-paint")});
        Finished run;
        EXPECT_TRUE(application.waitForFinished(kPatienceMs));
        run.exitCode =
            application.exitStatus() == QProcess::NormalExit ? application.exitCode() : -1;
        run.out = QString::fromUtf8(application.readAllStandardOutput());
        run.err = QString::fromUtf8(application.readAllStandardError());
        return run;
    }

    QTemporaryDir m_home;
    QTemporaryDir m_temporary;
    QTemporaryDir m_runtime;
    QTemporaryDir m_sources;
};

TEST_F(PreviewRunTest, OpensTheWindowAndLeavesTheHomeAsItWas)
{
    const QString source = m_sources.filePath(QStringLiteral("bank"));
    PreviewSources::writeFolder(source);
    const Finished run = preview(source);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral(": %1 questions in %2 chapters")
                                     .arg(PreviewSources::kFolderQuestions)
                                     .arg(PreviewSources::kFolderChapters)))
        << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("first-paint-ns "))) << "the window was painted";
    EXPECT_EQ(entriesUnder(m_home.path()), QStringList()) << "nothing written into the user's home";
    EXPECT_EQ(entriesUnder(m_temporary.path()), QStringList()) << "the preview's own home is gone";
}

TEST_F(PreviewRunTest, StoppedFromTheTerminalItLeavesNothing)
{
    const QString source = m_sources.filePath(QStringLiteral("bank"));
    PreviewSources::writeFolder(source);
    QProcess application;
    start(application, {QStringLiteral("--preview"), source});
    // The line comes once the window is open and a stop is heard.
    QByteArray said;
    ASSERT_TRUE(waitUntil(
        [&] {
            said += application.readAllStandardOutput();
            return said.contains(" questions in ") || application.state() == QProcess::NotRunning;
        },
        kPatienceMs));
    ASSERT_EQ(application.state(), QProcess::Running)
        << application.readAllStandardError().constData();
    application.terminate();
    ASSERT_TRUE(application.waitForFinished(kPatienceMs));
    EXPECT_EQ(application.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(application.exitCode(), 0);
    EXPECT_EQ(entriesUnder(m_temporary.path()), QStringList()) << "the preview's home is gone";
    EXPECT_EQ(entriesUnder(m_home.path()), QStringList());
}

TEST_F(PreviewRunTest, ASourceThatGivesNoBankEndsWithTheReportAndNoWindow)
{
    const QString faulty = m_sources.filePath(QStringLiteral("faulty"));
    PreviewSources::writeFaultyFolder(faulty);
    for (const QString& source : {m_sources.filePath(QStringLiteral("nowhere")), faulty}) {
        const Finished run = preview(source);
        EXPECT_EQ(run.exitCode, 1) << source.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("orvane: "))) << run.err.toStdString();
        EXPECT_FALSE(run.out.contains(QStringLiteral("first-paint-ns"))) << "no window";
    }
    EXPECT_EQ(entriesUnder(m_home.path()), QStringList());
    EXPECT_EQ(entriesUnder(m_temporary.path()), QStringList());
}

TEST_F(PreviewRunTest, WithoutASourceSaysWhatItNeeds)
{
    QProcess application;
    application.start(QStringLiteral(ORVANE_APP_EXE), {QStringLiteral("--preview")});
    ASSERT_TRUE(application.waitForFinished(kPatienceMs));
    EXPECT_EQ(application.exitCode(), 2);
    EXPECT_TRUE(application.readAllStandardError().contains("--preview needs a bank source"));
}

} // namespace
