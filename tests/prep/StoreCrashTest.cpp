// The application killed (SIGKILL) at random moments while it starts papers
// and hands them in: the store always opens whole and keeps every paper
// committed before the kill, each with all of its chapter and type rows.
#include "bank/SqlConnection.h"
#include "prep/UserStore.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// Starts the helper, waits for it to be under way, lets it write for runMs
// and kills it; the paper ids it reported as committed.
QList<qint64> writeAndKill(const QString& store, int runMs)
{
    QProcess helper;
    helper.start(QStringLiteral(ORVANE_STORE_CRASH_HELPER), {store});
    EXPECT_TRUE(helper.waitForStarted(5000));
    EXPECT_TRUE(helper.waitForReadyRead(10000));
    QThread::msleep(runMs);
    ::kill(pid_t(helper.processId()), SIGKILL);
    helper.waitForFinished(5000);
    QList<qint64> stored;
    const QStringList lines =
        QString::fromUtf8(helper.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        if (line.startsWith(QStringLiteral("stored ")))
            stored.append(line.mid(7).toLongLong());
    }
    return stored;
}

QString integrity(const QString& path)
{
    std::unique_ptr<SqlConnection> db = SqlConnection::open(path, {});
    std::optional<ResultSet> rows =
        db ? db->executeQuery(QStringLiteral("pragma integrity_check")) : std::nullopt;
    return rows && rows->next() ? rows->stringForColumnIndex(0) : QStringLiteral("<unreadable>");
}

TEST(StoreCrashTest, KilledWhileWritingPapersNoCommittedPaperIsLost)
{
    QTemporaryDir dir;
    const QString path = UserStore::filePath(dir.path(), QStringLiteral("candidate"));
    QSet<qint64> committed;
    int trialsAfterAWrite = 0;
    for (int trial = 0; trial < 300; ++trial) {
        const int runMs = QRandomGenerator::global()->bounded(0, 60);
        const QList<qint64> stored = writeAndKill(path, runMs);
        trialsAfterAWrite += stored.isEmpty() ? 0 : 1;
        committed.unite(QSet<qint64>(stored.begin(), stored.end()));

        ASSERT_EQ(integrity(path), u"ok") << "trial " << trial << ", killed after " << runMs;
        std::unique_ptr<UserStore> store = UserStore::open(path);
        ASSERT_TRUE(store) << "trial " << trial;
        const QList<PaperRecord> papers = store->papers(QStringLiteral("zy_zyys"));
        QSet<qint64> present;
        for (const PaperRecord& paper : papers) {
            present.insert(paper.id);
            // A paper is there with all of its rows or not at all.
            ASSERT_EQ(paper.chapters.size(), 5) << "paper " << paper.id;
            ASSERT_EQ(paper.types.size(), 3) << "paper " << paper.id;
        }
        // The paper under way is whole or absent: all its questions, or none.
        if (const std::optional<OpenPaper> underWay = store->openPaper(QStringLiteral("zy_zyys"))) {
            ASSERT_EQ(underWay->questionIds.size(), 100) << "trial " << trial;
        }
        ASSERT_TRUE(present.contains(committed)) << "trial " << trial << ": " << committed.size()
                                                 << " committed, " << present.size() << " present";
    }
    // Many kills came after papers were committed in the same run, not only
    // before the first write.
    EXPECT_GT(trialsAfterAWrite, 50);
}

} // namespace
