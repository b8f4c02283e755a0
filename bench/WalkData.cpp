/*
 * Builds the benchmark's bank files and user answer logs in child processes. bankFile and
 * writeUserData re-run the current executable with a job flag, and runChildJob, called at startup,
 * does that job and returns its exit code, or nullopt so the caller goes on as the benchmark. A
 * bank file is made only when no file exists at its path. The user data job reads the installed
 * bank's question ids, writes an answer log into the user's store and then builds the bank's
 * search index.
 */
#include "bench/WalkData.h"

#include "bank/SearchIndex.h"
#include "bench/SyntheticBankFixture.h"
#include "prep/PrepClock.h"
#include "prep/ReviewSchedule.h"
#include "prep/UserStore.h"
#include "tools/BankDatabase.h"
#include "workspace/AppFolders.h"
#include "workspace/BankLocation.h"
#include "workspace/Configuration.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>

#include <cstdio>

namespace WalkData {
namespace {

constexpr int kChapters = 500;
constexpr int kAnswers = 100000;
constexpr int kDays = 365;
constexpr int kDue = 20000;

void runChild(const QStringList& arguments)
{
    QElapsedTimer clock;
    clock.start();
    // Any nonzero result of execute, including a child that crashed or never started, stops the
    // parent.
    if (QProcess::execute(QCoreApplication::applicationFilePath(), arguments) != 0)
        qFatal("%s failed", qPrintable(arguments.join(u' ')));
    // The job flag without its leading "--" names the job, e.g. "write-bank took 3.2 s".
    std::printf("%s took %.1f s\n", qPrintable(arguments.value(0).mid(2)),
                double(clock.elapsed()) / 1000);
}

void writeBank(const QString& path, const QString& flavourName)
{
    // A flavour name that matches no entry writes nothing, and the child still exits with 0.
    for (const Flavour& flavour : kFlavours)
        if (flavourName == QLatin1String(flavour.name))
            writeSyntheticBank({questionCount(), kChapters, flavour.layout}, path);
}

void writeLog(UserStore& store, const QString& subject, const QStringList& ids)
{
    QList<AnswerRecord> batch;
    // Each flush records the whole batch and empties it; a failed write stops the child.
    const auto flush = [&] {
        if (!ReviewSchedule::record(store, batch))
            qFatal("cannot write the answer log");
        batch.clear();
    };
    // Every day of the year up to the day before yesterday, in waking hours;
    // seven in ten right, one in twenty not marked.
    QRandomGenerator random(20261213);
    // The start is 8:00 on the day 364 days ago. Day offsets i * 363 / 100000 run from 0 to 362,
    // e.g. i = 99999 gives 362, which is the day before yesterday; the added seconds stay under 14
    // hours, before 22:00.
    const QDateTime start(PrepClock::today().addDays(1 - kDays), QTime(8, 0));
    for (int i = 0; i < kAnswers; ++i) {
        const int roll = int(random.bounded(100));
        batch.append({start.addDays(i * (kDays - 2) / kAnswers).addSecs(random.bounded(14 * 3600)),
                      subject, ids.at(random.bounded(int(ids.size()))), QStringLiteral("A"),
                      roll < 70   ? AnswerRecord::Verdict::Right
                      : roll < 95 ? AnswerRecord::Verdict::Wrong
                                  : AnswerRecord::Verdict::NotMarked});
        // Answers go to the store in batches of at most 5000.
        if (batch.size() == 5000)
            flush();
    }
    flush();
    // Yesterday, a wrong answer to each of the first questions not due yet,
    // until about kDue are due today.
    const QStringList due = ReviewSchedule::dueNow(store, subject, PrepClock::now());
    const QSet<QString> alreadyDue(due.cbegin(), due.cend());
    const QDateTime yesterday(PrepClock::today().addDays(-1), QTime(8, 0));
    // When at least kDue questions are already due, wanted is zero or less and the loop adds
    // nothing.
    const qsizetype wanted = kDue - due.size();
    for (qsizetype i = 0, added = 0; i < ids.size() && added < wanted; ++i) {
        if (alreadyDue.contains(ids.at(i)))
            continue;
        // Seconds taken modulo 36000 keep these answers within ten hours from 8:00 yesterday.
        batch.append({yesterday.addSecs(int(added++ % 36000)), subject, ids.at(i),
                      QStringLiteral("E"), AnswerRecord::Verdict::Wrong});
        if (batch.size() == 5000)
            flush();
    }
    flush();
}

} // namespace

int questionCount()
{
    bool ok = false;
    const int asked = qEnvironmentVariableIntValue("ORVANE_WINDOW_BENCH_QUESTIONS", &ok);
    // An unset, unparsable, zero or negative value falls back to 200,000.
    return ok && asked > 0 ? asked : 200000;
}

QString bankFile(const Flavour& flavour)
{
    // The static folder lives until the process ends, so banks made in it serve one run only; a
    // path looks like "<folder>/typed-200000.db".
    static QTemporaryDir made;
    const QString kept = qEnvironmentVariable("ORVANE_WINDOW_BENCH_BANKS");
    const QString path =
        QStringLiteral("%1/%2-%3.db")
            .arg(kept.isEmpty() ? made.path() : kept, QString::fromLatin1(flavour.name))
            .arg(questionCount());
    // Only existence is checked: a file already at the path is reused as it is.
    if (!QFile::exists(path))
        runChild({QStringLiteral("--write-bank"), path, QString::fromLatin1(flavour.name)});
    return path;
}

void writeUserData(const QString& user, const QString& folder)
{
    runChild({QStringLiteral("--write-user-data"), user, folder});
}

std::optional<int> runChildJob(int argc, char** argv)
{
    // Only the forms "--write-bank path flavour" and "--write-user-data user folder" are jobs; any
    // other argv returns nullopt before an application object is made.
    const bool writesBank = argc == 4 && qstrcmp(argv[1], "--write-bank") == 0;
    if (!writesBank && (argc != 4 || qstrcmp(argv[1], "--write-user-data") != 0))
        return std::nullopt;
    QCoreApplication app(argc, argv);
    if (writesBank) {
        writeBank(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
        return 0;
    }
    const QString user = QString::fromLocal8Bit(argv[2]);
    const QString folder = QString::fromLocal8Bit(argv[3]);
    // The bank must already be installed in the caches folder for this folder name, or the read
    // fails.
    const QString installed = BankLocation(AppFolders::caches(), folder).DBPath();
    const BankDatabase::ReadResult bank =
        BankDatabase::read(installed, Configuration::bankPassphrase());
    const std::unique_ptr<UserStore> store =
        UserStore::open(UserStore::filePath(AppFolders::documents(), user));
    // The message carries the bank's error, which tells nothing when only the store failed to
    // open.
    if (!bank.content || !store)
        qFatal("cannot read the bank or open the store: %s", qPrintable(bank.error));
    QStringList ids;
    for (const auto& question : bank.content->questions)
        ids.append(question.queId);
    // The bank's folder is the subject's name in the user's store.
    writeLog(*store, folder, ids);
    std::printf("answer log of %s: %lld questions due now\n", qPrintable(user),
                qlonglong(ReviewSchedule::dueNow(*store, folder, PrepClock::now()).size()));
    if (!SearchIndex::ensure(installed, Configuration::bankPassphrase(),
                             SearchIndex::pathFor(installed)))
        qFatal("the search index could not be built");
    return 0;
}

} // namespace WalkData
