// The application killed (SIGKILL) at random moments while it starts papers
// and hands them in: the store always opens whole and keeps every paper
// committed before the kill, each with all of its chapter and type rows, and
// the bank the hand-in marks stays whole too.
#include "bank/SqlConnection.h"
#include "prep/UserStore.h"
#include "tests/support/TestBank.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// Starts a helper, waits for it to be under way, lets it write for runMs
// and kills it; the paper ids it reported as committed.
QList<qint64> writeAndKill(const QString& program, const QStringList& args, int runMs)
{
    QProcess helper;
    helper.start(program, args);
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

// How long a helper takes from ready to its first committed paper on this
// build and machine (a sanitizer build, or a loaded machine, is several times
// slower): the kills are spread over a window scaled to it.
int firstStoredMs(const QString& program, const QStringList& args)
{
    QProcess helper;
    helper.start(program, args);
    EXPECT_TRUE(helper.waitForStarted(5000));
    EXPECT_TRUE(helper.waitForReadyRead(10000));
    QElapsedTimer clock;
    clock.start();
    QByteArray output = helper.readAllStandardOutput();
    while (!output.contains("stored") && helper.waitForReadyRead(10000))
        output += helper.readAllStandardOutput();
    const int elapsed = int(clock.elapsed());
    ::kill(pid_t(helper.processId()), SIGKILL);
    helper.waitForFinished(5000);
    EXPECT_TRUE(output.contains("stored")) << output.constData();
    return elapsed;
}

QString integrity(const QString& path, const QByteArray& passphrase = {})
{
    std::unique_ptr<SqlConnection> db = SqlConnection::open(path, passphrase);
    std::optional<ResultSet> rows =
        db ? db->executeQuery(QStringLiteral("pragma integrity_check")) : std::nullopt;
    return rows && rows->next() ? rows->stringForColumnIndex(0) : QStringLiteral("<unreadable>");
}

TEST(StoreCrashTest, KilledWhileWritingPapersNoCommittedPaperIsLost)
{
    QTemporaryDir dir;
    const QString path = UserStore::filePath(dir.path(), QStringLiteral("candidate"));
    // Kills fall from just after the start to well past the first paper.
    const int window =
        2 * firstStoredMs(QStringLiteral(ORVANE_STORE_CRASH_HELPER),
                          {UserStore::filePath(dir.path(), QStringLiteral("warm-up"))}) +
        20;
    QSet<qint64> committed;
    int trialsAfterAWrite = 0;
    for (int trial = 0; trial < ORVANE_KILL_TRIALS; ++trial) {
        const int runMs = QRandomGenerator::global()->bounded(0, window);
        const QList<qint64> stored =
            writeAndKill(QStringLiteral(ORVANE_STORE_CRASH_HELPER), {path}, runMs);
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
    EXPECT_GT(trialsAfterAWrite, ORVANE_KILL_TRIALS / 6);
}

// Hand-ins through the exam room's own path, killed at any moment: while a
// paper is drawn, started, answered, or marked into the bank and the store.
TEST(StoreCrashTest, KilledDuringHandInsNoCommittedPaperIsLostAndTheBankStaysWhole)
{
    QTemporaryDir dir;
    const QString bank = dir.filePath(QStringLiteral("MedicalDB.db"));
    TestBank::Builder content;
    content.chapter(1, QStringLiteral("基础")).chapter(2, QStringLiteral("阴阳"), 1);
    content.chapter(3, QStringLiteral("五行"), 1);
    for (int id = 1; id <= 6; ++id) {
        content.group(100 + id, 2 + id % 2, 1);
        content.question(id, 100 + id, QStringLiteral("单选%1").arg(id), QStringLiteral("B"));
    }
    TestBank::write(content.content, bank);
    // Kills fall from just after the start to well past the first hand-in.
    const int window =
        2 * firstStoredMs(QStringLiteral(ORVANE_HAND_IN_CRASH_HELPER),
                          {bank, UserStore::filePath(dir.path(), QStringLiteral("warm-up"))}) +
        20;
    const QString path = UserStore::filePath(dir.path(), QStringLiteral("candidate"));
    QSet<qint64> committed;
    int trialsAfterAHandIn = 0;
    for (int trial = 0; trial < ORVANE_KILL_TRIALS; ++trial) {
        const int runMs = QRandomGenerator::global()->bounded(0, window);
        const QList<qint64> stored =
            writeAndKill(QStringLiteral(ORVANE_HAND_IN_CRASH_HELPER), {bank, path}, runMs);
        trialsAfterAHandIn += stored.isEmpty() ? 0 : 1;
        committed.unite(QSet<qint64>(stored.begin(), stored.end()));

        ASSERT_EQ(integrity(path), u"ok") << "trial " << trial << ", killed after " << runMs;
        ASSERT_EQ(integrity(bank, TestBank::passphrase()), u"ok")
            << "trial " << trial << ", killed after " << runMs;
        std::unique_ptr<UserStore> store = UserStore::open(path);
        ASSERT_TRUE(store) << "trial " << trial;
        QSet<qint64> present;
        for (const PaperRecord& paper : store->papers(QStringLiteral("zy_zyys"))) {
            present.insert(paper.id);
            ASSERT_EQ(paper.questions, 6) << "paper " << paper.id;
            ASSERT_EQ(paper.right + paper.wrong + paper.unanswered, 6) << "paper " << paper.id;
            ASSERT_EQ(paper.chapters.size(), 2) << "paper " << paper.id;
        }
        ASSERT_TRUE(present.contains(committed)) << "trial " << trial << ": " << committed.size()
                                                 << " committed, " << present.size() << " present";
    }
    std::printf("kills within %d ms; %d of 300 came after a hand-in\n", window, trialsAfterAHandIn);
    EXPECT_GT(trialsAfterAHandIn, ORVANE_KILL_TRIALS / 6);
}

} // namespace
