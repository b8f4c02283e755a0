// The application killed (SIGKILL) in the middle of writing a candidate's
// answers and in the middle of installing a bank: at the next start no bank
// is damaged, nothing committed is lost, and no half-installed bank counts as installed.
#include "bank/BankKeyCache.h"
#include "bank/SqlConnection.h"
#include "catalogue/BankInstaller.h"
#include "session/SharedProgressMove.h"
#include "tests/support/TestBank.h"
#include "tools/BankArchive.h"
#include "workspace/BankLocation.h"
#include "workspace/DBPathModel.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

namespace {

// Starts the helper, waits until it is under way, lets it run for a while
// and kills it; its output up to then.
QStringList runAndKill(const QStringList& arguments, int runMs)
{
    // The helper is started by the path in ORVANE_CRASH_HELPER. Waiting for its first output, the
    // "ready" line each mode prints before its work, makes runMs count time spent writing rather
    // than time spent starting up.
    QProcess helper;
    helper.start(QStringLiteral(ORVANE_CRASH_HELPER), arguments);
    EXPECT_TRUE(helper.waitForStarted(5000));
    EXPECT_TRUE(helper.waitForReadyRead(10000));
    // SIGKILL is sent straight to the process id, so the helper gets no chance to finish or tidy
    // up the write it is in.
    QThread::msleep(runMs);
    ::kill(pid_t(helper.processId()), SIGKILL);
    // Once the process is reaped, the output holds only lines the helper flushed before it died.
    // Each mode flushes after every line, so a reported line was printed after its write returned.
    helper.waitForFinished(5000);
    return QString::fromUtf8(helper.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

// Opens the bank with the test passphrase and gives the first column of the first row. When the
// open, the query or the row fails, it gives "<unreadable>", so a damaged bank fails the
// comparison instead of stopping the test.
QString firstValue(const QString& bank, const QString& sql)
{
    std::unique_ptr<SqlConnection> db = SqlConnection::open(bank, TestBank::passphrase());
    std::optional<ResultSet> rows = db ? db->executeQuery(sql) : std::nullopt;
    return rows && rows->next() ? rows->stringForColumnIndex(0) : QStringLiteral("<unreadable>");
}

// Questions 1 to 200 are the same ids the helper's mark mode answers in each round.
BankContent twoHundredQuestions()
{
    TestBank::Builder bank;
    bank.chapter(1, QStringLiteral("基础")).chapter(2, QStringLiteral("阴阳"), 1).group(20, 2, 1);
    for (int id = 1; id <= 200; ++id)
        bank.question(id, 20, QStringLiteral("题%1").arg(id));
    return bank.content;
}

TEST(CrashTest, KilledWhileMarkingEveryReportedAnswerIsKept)
{
    // Kill times are spread so the kill lands at different points of the first round or of later
    // rounds.
    for (const int runMs : {20, 60, 150, 300}) {
        QTemporaryDir dir;
        const QString bank = dir.filePath(QStringLiteral("MedicalDB.db"));
        TestBank::write(twoHundredQuestions(), bank);
        const QStringList lines = runAndKill({QStringLiteral("mark"), bank}, runMs);
        int reported = 0;
        for (const QString& line : lines) {
            // "marked N" comes after N's write returned, and ids are marked in rising order. So
            // the highest N seen means every id up to N was written. mid(7) skips the "marked "
            // prefix.
            if (line.startsWith(QStringLiteral("marked ")))
                reported = std::max(reported, line.mid(7).toInt());
        }
        EXPECT_EQ(firstValue(bank, QStringLiteral("PRAGMA integrity_check")), u"ok")
            << "killed after " << runMs << " ms";
        // The test counts rows with userStatus 2 as marked. More than reported is allowed, because
        // the killed write may have committed without being printed. Fewer means a reported answer
        // was lost.
        EXPECT_GE(firstValue(bank, QStringLiteral("select count(*) from tQue where userStatus = 2"))
                      .toInt(),
                  reported)
            << "killed after " << runMs << " ms";
    }
}

TEST(CrashTest, KilledWhileInstallingTheNextStartHasAWholeBankWithItsProgress)
{
    // source.zip stays put and is the archive the helper copies in as MedicalDB.zip for every
    // round. Version 1 is installed first so that each trial replaces an installed bank.
    QTemporaryDir dir;
    const QString subject = dir.filePath(QStringLiteral("zy_zyys"));
    QDir().mkpath(subject);
    const QString source = QDir(subject).filePath(QStringLiteral("source.zip"));
    ASSERT_EQ(BankArchive::build(twoHundredQuestions(), source, TestBank::passphrase()), QString());
    QFile::copy(source, QDir(subject).filePath(QStringLiteral("MedicalDB.zip")));
    ASSERT_EQ(BankInstaller::install(subject, QStringLiteral("1"), TestBank::passphrase()),
              BankInstaller::Outcome::Installed);
    const QString bank = QDir(subject).filePath(QStringLiteral("MedicalDB/MedicalDB.db"));
    {
        // A note written after installing is progress that every reinstall must carry over.
        std::unique_ptr<SqlConnection> db = SqlConnection::open(bank, TestBank::passphrase());
        ASSERT_TRUE(db && db->executeUpdate(QStringLiteral(
                              "update tQue set userNote = '半年的笔记' where queId = 7")));
    }
    // The helper's hook sleeps 15 ms in each installer step, so these times put the kill inside
    // different steps of its rounds, which count up from version 2.
    for (const int runMs : {10, 35, 70, 120, 200, 330}) {
        runAndKill({QStringLiteral("install"), subject}, runMs);
        BankInstaller::recover(subject); // what the next start does first
        EXPECT_EQ(firstValue(bank, QStringLiteral("PRAGMA integrity_check")), u"ok")
            << "killed after " << runMs << " ms";
        EXPECT_EQ(firstValue(bank, QStringLiteral("select userNote from tQue where queId = 7")),
                  QStringLiteral("半年的笔记"))
            << "killed after " << runMs << " ms";
        // After recovery, no MedicalDB.incoming may be left, and some whole version must still
        // count as installed.
        EXPECT_FALSE(QFile::exists(QDir(subject).filePath(QStringLiteral("MedicalDB.incoming"))));
        EXPECT_FALSE(BankInstaller::installedVersion(subject).isEmpty())
            << "killed after " << runMs << " ms";
    }
}

void copyFolder(const QString& from, const QString& to)
{
    // Every file, hidden ones included, is copied to the same relative path under the target, and
    // the folders it needs are made first.
    QDirIterator walk(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QString file = walk.next();
        const QString target = QDir(to).filePath(QDir(from).relativeFilePath(file));
        QDir().mkpath(QFileInfo(target).absolutePath());
        ASSERT_TRUE(QFile::copy(file, target)) << qPrintable(file);
    }
}

// The value of the first column of the first row; the key is derived once per file.
QString cachedValue(const QString& bank, const QString& sql)
{
    // Unlike firstValue, this opens with BankKeyCache::keyFor(bank, …), the key used for banks the
    // move has written.
    std::unique_ptr<SqlConnection> db =
        SqlConnection::open(bank, BankKeyCache::keyFor(bank, TestBank::passphrase()));
    std::optional<ResultSet> rows = db ? db->executeQuery(sql) : std::nullopt;
    return rows && rows->next() ? rows->stringForColumnIndex(0) : QStringLiteral("<unreadable>");
}

// The older layout: a subject's one bank holds its accounts' progress. Killed
// at any moment of handing it to its account, the next start finishes the
// move: the account has every answer, star and note, the bank opens, and the
// other account has nothing of it.
TEST(CrashTest, KilledWhileMovingSharedProgressTheNextStartHandsOverAllOfIt)
{
    QTemporaryDir dir;
    const QString old = dir.filePath(QStringLiteral("old"));
    const QString folder = QStringLiteral("zy_zyys");
    const QString sharedBank =
        BankLocation(QDir(old).filePath(QStringLiteral("Caches")), folder).DBPath();
    QDir().mkpath(QFileInfo(sharedBank).absolutePath());
    TestBank::write(twoHundredQuestions(), sharedBank);
    {
        std::unique_ptr<SqlConnection> db = SqlConnection::open(sharedBank, TestBank::passphrase());
        // Every third id from 3 to 198 gets an answer and a note: 66 rows, so the progress query
        // below reads "66 66" (answered rows, and notes among them).
        ASSERT_TRUE(db && db->executeUpdate(QStringLiteral(
                              "update tQue set userStatus = '2', userAnswer = 'B', userNote = "
                              "'笔记' || queId where queId % 3 = 0")));
    }
    const QString progress = QStringLiteral(
        "select count(*) || ' ' || count(userNote) from tQue where userStatus = '2'");
    ASSERT_EQ(firstValue(sharedBank, progress), u"66 66");
    // bob saves first and ann 20 ms later, so ann is the last to sign in. The checks below expect
    // the progress to end up with ann only.
    for (const char* user : {"bob", "ann"}) { // ann signed in last
        DBPathModel(QString::fromUtf8(user), QDir(old).filePath(QStringLiteral("Documents")))
            .saveCurrentDBPath(folder);
        QThread::msleep(20);
    }

    // Every trial starts from the old layout in the same place.
    const QString home = dir.filePath(QStringLiteral("home"));
    const QString documents = QDir(home).filePath(QStringLiteral("Documents"));
    const QString caches = QDir(home).filePath(QStringLiteral("Caches"));
    const QString ann = BankLocation::accountCopyPath(documents, QStringLiteral("ann"), folder);
    const QString bob = BankLocation::accountCopyPath(documents, QStringLiteral("bob"), folder);
    const QString installed = BankLocation(caches, folder).DBPath();
    const QStringList move{QStringLiteral("move"), documents, caches};

    // How long a whole move takes here; the kills are spread over it.
    copyFolder(old, home);
    QProcess uncut;
    uncut.start(QStringLiteral(ORVANE_CRASH_HELPER), move);
    ASSERT_TRUE(uncut.waitForStarted(5000) && uncut.waitForReadyRead(10000));
    QElapsedTimer whole;
    whole.start();
    ASSERT_TRUE(uncut.waitForFinished(60000));
    const int moveMs = int(whole.elapsed());
    ASSERT_TRUE(uncut.readAllStandardOutput().contains("moved 1"));
    QDir(home).removeRecursively();

    constexpr int kTrials = 200;
    int finished = 0;
    for (int trial = 0; trial < kTrials; ++trial) {
        copyFolder(old, home);
        // Trial t kills at t·moveMs/200 ms. With moveMs = 400, trial 50 kills at 100 ms. So the
        // kills go from 0 up to just under a whole move. finished counts the helper runs that
        // printed "moved 1" before the kill.
        finished += runAndKill(move, trial * moveMs / kTrials).contains(QStringLiteral("moved 1"));
        // Running the move again in this process stands for the next start, which must finish
        // whatever the killed run left.
        SharedProgressMove::run(documents, caches, TestBank::passphrase()); // the next start
        EXPECT_EQ(cachedValue(ann, progress), u"66 66")
            << "killed after " << trial * moveMs / kTrials << " ms";
        EXPECT_EQ(cachedValue(ann, QStringLiteral("PRAGMA integrity_check")), u"ok");
        EXPECT_EQ(cachedValue(installed, QStringLiteral("PRAGMA integrity_check")), u"ok");
        // The installed bank must keep none of the progress it handed over, and bob, who did not
        // sign in last, gets no copy.
        EXPECT_EQ(cachedValue(installed, progress), u"0 0") << "trial " << trial;
        EXPECT_FALSE(QFile::exists(bob));
        QDir(home).removeRecursively();
    }
    std::printf("a whole move took %d ms; %d kills, %d of them after it had finished\n", moveMs,
                kTrials, finished);
}

// A subject folder on a small file system of its own, so that unpacking runs
// out of room; the test is skipped where no such file system can be mounted.
class SmallDisk {
public:
    // QProcess::execute gives mount's exit status. Only 0 counts as mounted, so the destructor
    // unmounts only what this object mounted.
    explicit SmallDisk(const QString& folder) : m_folder(folder)
    {
        QDir().mkpath(folder);
        m_mounted =
            QProcess::execute(QStringLiteral("mount"),
                              {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                               QStringLiteral("size=1m"), QStringLiteral("tmpfs"), folder}) == 0;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            QProcess::execute(QStringLiteral("umount"), {m_folder});
    }
    bool mounted() const { return m_mounted; }

private:
    QString m_folder;
    bool m_mounted = false;
};

TEST(CrashTest, AFullDiskWhileUnpackingKeepsTheInstalledBank)
{
    QTemporaryDir dir;
    const QString subject = dir.filePath(QStringLiteral("zy_zyys"));
    SmallDisk disk(subject);
    if (!disk.mounted())
        GTEST_SKIP() << "a 1 MiB tmpfs cannot be mounted here (needs root in a mount namespace "
                        "that allows it)";
    // A one-question bank fits on the 1 MiB disk, so version 1 installs there and gets a note to
    // keep.
    TestBank::Builder small;
    small.chapter(1, QStringLiteral("基础"))
        .chapter(2, QStringLiteral("阴阳"), 1)
        .group(20, 2, 1)
        .question(7, 20, QStringLiteral("题"));
    ASSERT_EQ(BankArchive::build(small.content,
                                 QDir(subject).filePath(QStringLiteral("MedicalDB.zip")),
                                 TestBank::passphrase()),
              QString());
    ASSERT_EQ(BankInstaller::install(subject, QStringLiteral("1"), TestBank::passphrase()),
              BankInstaller::Outcome::Installed);
    const QString bank = QDir(subject).filePath(QStringLiteral("MedicalDB/MedicalDB.db"));
    {
        std::unique_ptr<SqlConnection> db = SqlConnection::open(bank, TestBank::passphrase());
        ASSERT_TRUE(db && db->executeUpdate(
                              QStringLiteral("update tQue set userNote = '笔记' where queId = 7")));
    }
    // An archive that fits, whose bank does not fit beside it.
    BankContent large = twoHundredQuestions();
    // 200 prompts of 1200 copies of one character each make 240,000 characters. The zip packs that
    // small, so the archive fits on the disk but the unpacked bank does not fit beside it.
    for (QuestionRow& question : large.questions)
        question.prompt = QString(1200, u'解');
    const QString archive = dir.filePath(QStringLiteral("large.zip"));
    ASSERT_EQ(BankArchive::build(large, archive, TestBank::passphrase()), QString());
    // The archive is built outside the small disk and only copied in, so running out of room
    // happens while unpacking, not while building.
    ASSERT_TRUE(QFile::copy(archive, QDir(subject).filePath(QStringLiteral("MedicalDB.zip"))));
    const BankInstaller::Outcome outcome =
        BankInstaller::install(subject, QStringLiteral("2"), TestBank::passphrase());
    // Running out of room must not count as installed. The old bank still holds its note, and
    // version 1 stays the installed one.
    EXPECT_NE(outcome, BankInstaller::Outcome::Installed);
    EXPECT_EQ(firstValue(bank, QStringLiteral("select userNote from tQue where queId = 7")),
              QStringLiteral("笔记"));
    EXPECT_EQ(BankInstaller::installedVersion(subject), u"1");
}

} // namespace
