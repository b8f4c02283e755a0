// The user's own store as a damaged or edited file may hold it: every reader,
// the review step on each card read back, the study report and the resume of
// a paper under way. Input that starts like an SQLite file is the whole file;
// any other input is lines of values put, as text, into the rows of a sound
// store (one row per table, fields in the order of the table's columns).
#include "prep/ExamTimer.h"
#include "prep/PaperMarking.h"
#include "prep/ReviewSchedule.h"
#include "prep/StudyReport.h"
#include "prep/UserStore.h"

#include "bank/SqlConnection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

const QString kSubject = QStringLiteral("s");

// Each table with as many "?" as it has columns.
const QStringList& rowInserts()
{
    static const QStringList inserts = {
        QStringLiteral("insert into examRoom values (?, ?, ?)"),
        QStringLiteral("insert into examDate values (?, ?)"),
        QStringLiteral("insert into openPaper values (?, ?, ?, ?)"),
        QStringLiteral("insert into openPaperQuestion values (?, ?, ?, ?)"),
        QStringLiteral("insert into paper values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        QStringLiteral("insert into paperChapter values (?, ?, ?, ?, ?, ?, ?, ?)"),
        QStringLiteral("insert into answerLog (answeredAt, subject, questionId, answer, verdict,"
                       " answeredDay) values (?, ?, ?, ?, ?, ?)"),
        QStringLiteral("insert into reviewCard values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
    };
    return inserts;
}

// The bytes of a fresh store, made once: migrating for every input would
// spend the run on the disk.
const QByteArray& freshStore(const QString& folder)
{
    static const QByteArray bytes = [&folder] {
        const QString path = QDir(folder).filePath(QStringLiteral("fresh.store.sqlite"));
        if (!UserStore::open(path))
            std::abort(); // a fresh file always makes a store
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            std::abort();
        return file.readAll();
    }();
    return bytes;
}

// Fills the fresh store at path with the values, in order, in one
// transaction; a value of "s" names the subject the readers ask for, so
// rows reach them.
void fillRows(const QString& path, const QByteArray& data)
{
    std::unique_ptr<SqlConnection> db = SqlConnection::open(path, {});
    if (!db || !db->executeUpdate(QStringLiteral("begin")))
        std::abort();
    const QStringList values = QString::fromUtf8(data).split(u'\n');
    qsizetype next = 0;
    for (const QString& insert : rowInserts()) {
        SqlArguments arguments;
        for (qsizetype i = 0; i < insert.count(u'?'); ++i)
            arguments.push_back(values.value(next++, kSubject));
        db->executeUpdate(insert, arguments);
    }
    db->executeUpdate(QStringLiteral("commit"));
}

void readEverything(UserStore& store)
{
    const QDate today(2026, 12, 13);
    const QDateTime now(today, QTime(9, 30));
    store.version();
    store.examDate(kSubject);
    const ExamRoomSettings settings = store.examRoomSettings(kSubject);
    PaperMarking::summary(100, settings.minutes, 100,
                          PaperMarking::passLine(100, settings.passPercent));

    if (const std::optional<OpenPaper> underWay = store.openPaper(kSubject)) {
        ExamTimer timer(underWay->started, underWay->timeLimit);
        ExamTimer::text(timer.remaining(now));
        timer.used(now);
        PaperMarking::Sitting sitting;
        sitting.subject = kSubject;
        sitting.timeLimit = underWay->timeLimit;
        sitting.passPercent = underWay->passPercent;
        sitting.handedIn = now;
        QList<QuestionPtr> paper;
        for (qsizetype i = 0; i < underWay->questionIds.size(); ++i) {
            auto question = std::make_shared<Question>();
            question->medicalId = underWay->questionIds.at(i);
            question->categoryTypeId = QStringLiteral("1");
            question->answer = QStringLiteral("A");
            question->currentAnswer = underWay->answers.value(i);
            paper.append(question);
        }
        PaperMarking::mark(paper, {}, sitting);
    }
    for (const PaperRecord& paper : store.papers(kSubject))
        store.paper(paper.id);

    const QList<AnswerRecord> log = store.answerLog(kSubject);
    StudyReportModel::build(StudyReportModel::readLog(store, kSubject, today), {}, today);
    for (const ReviewCard& card : store.dueCards(kSubject, today.addYears(200))) {
        for (const bool right : {true, false})
            ReviewSchedule::next(
                card, {now, kSubject, card.questionId, QStringLiteral("A"),
                       right ? AnswerRecord::Verdict::Right : AnswerRecord::Verdict::Wrong});
    }
    store.dueQuestionIds(kSubject, today);
    if (!log.isEmpty())
        store.reviewCard(kSubject, log.first().questionId);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // In memory where the system has a folder for it: the store syncs every write.
    static QTemporaryDir folder(
        QFileInfo(QStringLiteral("/dev/shm")).isWritable()
            ? QStringLiteral("/dev/shm/fuzz_user_store-XXXXXX")
            : QDir::temp().filePath(QStringLiteral("fuzz_user_store-XXXXXX")));
    if (!folder.isValid())
        return 0;
    const QByteArray& fresh = freshStore(folder.path());
    const QString path = folder.filePath(QStringLiteral("u.store.sqlite"));
    for (const QString& name :
         QDir(folder.path())
             .entryList({QStringLiteral("u.store*")},
                        QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (!QFile::remove(folder.filePath(name)))
            QDir(folder.filePath(name)).removeRecursively();
    }

    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const bool wholeFile = bytes.startsWith("SQLite format 3");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(wholeFile ? bytes : fresh) < 0)
        return 0;
    file.close();
    if (!wholeFile)
        fillRows(path, bytes);
    UserStore::Recovered opened = UserStore::openOrRecover(path);
    if (opened.store)
        readEverything(*opened.store);
    else if (!opened.keptAside.isEmpty())
        std::abort(); // a damaged file kept aside always leaves a fresh store
    return 0;
}
