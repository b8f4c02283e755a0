/*
 * Tests `UserStore`, the per-user SQLite file: where it lives, how opening migrates an empty or
 * version-one file to the current schema and refuses a newer file or one that is not a database,
 * and how papers, exam dates, exam-room settings and a paper under way are written and read back.
 * The `samplePaper` helper builds a consistent paper. The `scalar` helper reads one value through
 * a separate `SqlConnection`, so some checks look at the file itself rather than at what the store
 * returns. The final test adds triggers that refuse every write, then checks each writer's failure
 * message and that the data already stored survives.
 */
#include "prep/UserStore.h"
#include "bank/SqlConnection.h"
#include "prep/ReviewSchedule.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The counts are kept consistent: 10 questions, 2 unanswered, right plus wrong make 8, and the
// score is right × 10 out of 100, so right = 5 gives 3 wrong and 50. The chapter rows split the 10
// questions as 6 and 4.
PaperRecord samplePaper(const QString& subject, const QDateTime& handedIn, int right)
{
    PaperRecord paper;
    paper.subject = subject;
    paper.handedIn = handedIn;
    paper.questions = 10;
    paper.right = right;
    paper.wrong = 8 - right;
    paper.unanswered = 2;
    paper.score = right * 10;
    paper.fullScore = 100;
    paper.passLine = 60;
    paper.timeLimit = 150 * 60;
    paper.timeUsed = 3725;
    // Each chapter and type row holds an id, a name, then questions, right, wrong and unanswered,
    // and its last three add up to its question count.
    paper.chapters = {{QStringLiteral("12"), QStringLiteral("阴阳学说"), 6, right, 6 - right, 0},
                      {QStringLiteral("3"), QStringLiteral("五行学说"), 4, 0, 2, 2}};
    paper.types = {{QStringLiteral("1"), QStringLiteral("A1型题"), 10, right, 8 - right, 2}};
    return paper;
}

QString scalar(const QString& path, const QString& sql)
{
    // Each call opens and closes its own connection. It returns the first column of the first row,
    // or a null QString when the open or query fails or no row comes back.
    std::unique_ptr<SqlConnection> db = SqlConnection::open(path, {});
    std::optional<ResultSet> rows = db ? db->executeQuery(sql) : std::nullopt;
    return rows && rows->next() ? rows->stringForColumnIndex(0) : QString();
}

class UserStoreTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // `dir` must stay declared before `path`, since `path` is built from `dir.path()`.
    QString path = UserStore::filePath(dir.path(), QStringLiteral("candidate"));
};

TEST_F(UserStoreTest, LivesBesideTheSettingsFileUnderTheSafeName)
{
    EXPECT_EQ(UserStore::filePath(QStringLiteral("/docs"), QStringLiteral("li")),
              QStringLiteral("/docs/li.store.sqlite"));
    // A name with separators stays inside the folder.
    EXPECT_EQ(QFileInfo(UserStore::filePath(QStringLiteral("/docs"), QStringLiteral("../x/y")))
                  .absolutePath(),
              QStringLiteral("/docs"));
}

TEST_F(UserStoreTest, AnEmptyFileIsMigratedToTheCurrentVersion)
{
    std::unique_ptr<UserStore> store = UserStore::open(path);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->version(), UserStore::currentVersion());
    // All seven tables must exist after migrating an empty file.
    EXPECT_EQ(scalar(path, QStringLiteral(
                               "select count(*) from sqlite_master where name in"
                               " ('paper', 'paperChapter', 'paperType', 'examDate', 'examRoom',"
                               " 'openPaper', 'openPaperQuestion')")),
              u"7");
    // The store is closed before the second open, so that open runs on the file as the first one
    // left it.
    store.reset();
    // Opening again runs nothing twice.
    store = UserStore::open(path);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->version(), UserStore::currentVersion());
}

TEST_F(UserStoreTest, AVersionOneStoreKeepsItsPapersAndGainsExamDates)
{
    {
        // The first released schema, with one paper in it.
        std::unique_ptr<SqlConnection> db = SqlConnection::open(path, {});
        ASSERT_TRUE(db);
        // The first schema is built by hand with no paperName column, then marked user_version 1
        // so the open migrates it.
        for (const char* sql : {
                 "create table paper (id integer primary key, subject text not null,"
                 " handedIn text not null, questions integer not null, right integer not null,"
                 " wrong integer not null, unanswered integer not null, score integer not null,"
                 " fullScore integer not null, passLine integer not null,"
                 " timeLimit integer not null, timeUsed integer not null)",
                 "create index paperBySubject on paper (subject, handedIn)",
                 "create table paperChapter (paper integer not null references paper (id)"
                 " on delete cascade, position integer not null, chapterId text not null,"
                 " chapterName text not null, questions integer not null,"
                 " right integer not null, wrong integer not null,"
                 " unanswered integer not null, primary key (paper, position))",
                 "create table paperType (paper integer not null references paper (id)"
                 " on delete cascade, position integer not null, typeId text not null,"
                 " typeName text not null, questions integer not null,"
                 " right integer not null, wrong integer not null,"
                 " unanswered integer not null, primary key (paper, position))",
                 "insert into paper values (7, 'zy_zyys', '2026-11-02T08:30:00.000Z', 2, 1, 1,"
                 " 0, 1, 2, 1, 600, 412)",
                 "insert into paperChapter values (7, 0, '99', '已删除的章节', 2, 1, 1, 0)",
                 "pragma user_version = 1",
             })
            ASSERT_TRUE(db->executeUpdate(QString::fromUtf8(sql))) << sql;
    }
    std::unique_ptr<UserStore> store = UserStore::open(path);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->version(), UserStore::currentVersion());
    const std::optional<PaperRecord> paper = store->paper(7);
    ASSERT_TRUE(paper);
    // The stored text with a trailing 'Z' must read back as the same UTC moment.
    EXPECT_EQ(paper->handedIn, QDateTime(QDate(2026, 11, 2), QTime(8, 30), Qt::UTC));
    EXPECT_EQ(paper->timeUsed, 412);
    ASSERT_EQ(paper->chapters.size(), 1);
    // The chapter name comes from the paper's own row, so it survives even when that chapter is
    // gone from the bank.
    EXPECT_EQ(paper->chapters.first().name, QStringLiteral("已删除的章节"));
    // Papers migrated from version one have no paper name, which marks them as drawn papers.
    EXPECT_TRUE(paper->paperName.isEmpty()) << "a drawn paper, from before fixed papers";
    EXPECT_TRUE(store->setExamDate(QStringLiteral("zy_zyys"), QDate(2027, 8, 20)));
    EXPECT_EQ(store->examDate(QStringLiteral("zy_zyys")), QDate(2027, 8, 20));
}

TEST_F(UserStoreTest, AStoreFromANewerApplicationIsLeftUntouched)
{
    {
        std::unique_ptr<SqlConnection> db = SqlConnection::open(path, {});
        ASSERT_TRUE(db && db->executeUpdate(QStringLiteral("create table future (x)")) &&
                    db->executeUpdate(QStringLiteral("pragma user_version = 99")));
    }
    EXPECT_FALSE(UserStore::open(path));
    EXPECT_EQ(scalar(path, QStringLiteral("pragma user_version")), u"99");
    // A count of 1 shows the open added no tables to the newer file.
    EXPECT_EQ(scalar(path, QStringLiteral("select count(*) from sqlite_master")), u"1");
}

TEST_F(UserStoreTest, AFileThatIsNoDatabaseIsRefused)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    file.close();
    // A file that is not a database makes `open` return nothing.
    EXPECT_FALSE(UserStore::open(path));
}

TEST_F(UserStoreTest, PapersReadBackWholeNewestFirstPerSubject)
{
    std::unique_ptr<UserStore> store = UserStore::open(path);
    ASSERT_TRUE(store);
    const QDateTime day(QDate(2026, 12, 1), QTime(9, 0), Qt::UTC);
    const PaperRecord first = samplePaper(QStringLiteral("zy_zyys"), day, 5);
    const PaperRecord second = samplePaper(QStringLiteral("zy_zyys"), day.addDays(2), 7);
    const PaperRecord other = samplePaper(QStringLiteral("xy_zyys"), day.addDays(1), 1);
    // The papers are added out of time order, and "xy_zyys" lies between the two "zy_zyys" dates,
    // to test both the sort and the subject filter.
    for (const PaperRecord& paper : {first, second, other})
        ASSERT_TRUE(store->addPaper(paper));

    const QList<PaperRecord> papers = store->papers(QStringLiteral("zy_zyys"));
    ASSERT_EQ(papers.size(), 2);
    PaperRecord expected = second;
    // The id is assigned by `addPaper`, so it is copied before the whole records are compared.
    expected.id = papers.at(0).id;
    // The later paper, two days on, comes first.
    EXPECT_EQ(papers.at(0), expected);
    EXPECT_EQ(papers.at(1).right, 5);
    // The second argument limits how many papers come back.
    EXPECT_EQ(store->papers(QStringLiteral("zy_zyys"), 1).size(), 1);
    EXPECT_EQ(store->paper(papers.at(1).id), papers.at(1));
    // An unknown id gives an empty optional rather than a default paper.
    EXPECT_FALSE(store->paper(12345));
}

TEST_F(UserStoreTest, AFailedPaperWriteLeavesNoPartOfIt)
{
    std::unique_ptr<UserStore> store = UserStore::open(path);
    ASSERT_TRUE(store);
    PaperRecord broken = samplePaper(QStringLiteral("zy_zyys"), QDateTime::currentDateTimeUtc(), 3);
    broken.types.append({QStringLiteral("2"), QString(), 1, 0, 0, 1}); // a null name is refused
    // One bad type row fails the whole paper.
    EXPECT_FALSE(store->addPaper(broken));
    EXPECT_TRUE(store->papers(QStringLiteral("zy_zyys")).isEmpty());
    // Counting through a separate connection shows no chapter rows were left behind, so the paper
    // write is all or nothing.
    EXPECT_EQ(scalar(path, QStringLiteral("select count(*) from paperChapter")), u"0");
    // The store is still usable afterwards.
    EXPECT_TRUE(store->addPaper(
        samplePaper(QStringLiteral("zy_zyys"), QDateTime::currentDateTimeUtc(), 3)));
}

TEST_F(UserStoreTest, ExamDatesAreKeptPerSubjectAndCleared)
{
    std::unique_ptr<UserStore> store = UserStore::open(path);
    ASSERT_TRUE(store);
    EXPECT_FALSE(store->examDate(QStringLiteral("zy_zyys")));
    EXPECT_TRUE(store->setExamDate(QStringLiteral("zy_zyys"), QDate(2027, 8, 20)));
    // A second date for the same subject replaces the first.
    EXPECT_TRUE(store->setExamDate(QStringLiteral("zy_zyys"), QDate(2027, 9, 1)));
    EXPECT_TRUE(store->setExamDate(QStringLiteral("xy_zyys"), QDate(2027, 6, 5)));
    EXPECT_EQ(store->examDate(QStringLiteral("zy_zyys")), QDate(2027, 9, 1));
    EXPECT_EQ(store->examDate(QStringLiteral("xy_zyys")), QDate(2027, 6, 5));
    // Setting a null QDate clears the date rather than storing an invalid one.
    EXPECT_TRUE(store->setExamDate(QStringLiteral("zy_zyys"), QDate()));
    EXPECT_FALSE(store->examDate(QStringLiteral("zy_zyys")));
    store.reset();
    // Reopening shows the other subject's date was written to the file.
    EXPECT_EQ(UserStore::open(path)->examDate(QStringLiteral("xy_zyys")), QDate(2027, 6, 5));
}

TEST_F(UserStoreTest, ExamRoomSettingsDefaultUntilSavedPerSubject)
{
    std::unique_ptr<UserStore> store = UserStore::open(path);
    ASSERT_TRUE(store);
    // 150 minutes and a pass line of 60 are returned until a subject saves its own; saving one
    // subject leaves the others at the default.
    EXPECT_EQ(store->examRoomSettings(QStringLiteral("zy_zyys")), (ExamRoomSettings{150, 60}));
    EXPECT_TRUE(store->setExamRoomSettings(QStringLiteral("zy_zyys"), {120, 70}));
    EXPECT_EQ(store->examRoomSettings(QStringLiteral("zy_zyys")), (ExamRoomSettings{120, 70}));
    EXPECT_EQ(store->examRoomSettings(QStringLiteral("xy_zyys")), (ExamRoomSettings{150, 60}));
}

TEST_F(UserStoreTest, ThePaperUnderWayKeepsItsAnswersUntilItIsHandedIn)
{
    std::unique_ptr<UserStore> store = UserStore::open(path);
    ASSERT_TRUE(store);
    const QString subject = QStringLiteral("zy_zyys");
    EXPECT_FALSE(store->openPaper(subject));
    // Positional fields in order: subject, start time, time limit in seconds, pass percent,
    // question ids, answers, flags, position, paper id, paper name, two empty fields and a pass
    // score of -1.
    OpenPaper underWay{subject,
                       QDateTime(QDate(2026, 12, 13), QTime(9, 0), Qt::UTC),
                       9000,
                       60,
                       {QStringLiteral("7"), QStringLiteral("3"), QStringLiteral("12")},
                       {std::nullopt, std::nullopt, std::nullopt},
                       {false, false, false},
                       0,
                       QStringLiteral("1"),
                       QStringLiteral("基础"),
                       {},
                       {},
                       -1};
    ASSERT_TRUE(store->startPaper(underWay));
    // Answers are saved by index, and an empty string at index 2 must read back as empty, not as
    // no answer.
    ASSERT_TRUE(store->saveAnswers(subject, {{0, QStringLiteral("B")}, {2, QStringLiteral("")}}));
    ASSERT_TRUE(store->saveFlag(subject, 1, true));
    ASSERT_TRUE(store->savePosition(subject, 2));
    underWay.answers = {QStringLiteral("B"), std::nullopt, QStringLiteral("")};
    underWay.flagged = {false, true, false};
    underWay.position = 2;
    store.reset();
    store = UserStore::open(path);
    // The whole paper under way is compared after a reopen, so answers, flags and position must
    // all have reached the file.
    EXPECT_EQ(store->openPaper(subject), underWay) << "an emptied answer stays apart from none";

    // A new start replaces it; the hand-in closes it.
    underWay.questionIds = {QStringLiteral("1")};
    // The new start replaces the question list, answers and flags entirely, not merged with the
    // old ones.
    underWay.answers = {std::nullopt};
    underWay.flagged = {false};
    underWay.position = 0;
    ASSERT_TRUE(store->startPaper(underWay));
    EXPECT_EQ(store->openPaper(subject), underWay);
    // Handing in a paper for the subject closes the one under way and deletes its question rows.
    ASSERT_TRUE(store->addPaper(samplePaper(subject, QDateTime::currentDateTimeUtc(), 3)));
    EXPECT_FALSE(store->openPaper(subject));
    EXPECT_EQ(scalar(path, QStringLiteral("select count(*) from openPaperQuestion")), u"0");
}

TEST_F(UserStoreTest, AFixedPaperKeepsItsNameAndPassLineFromStartToHistory)
{
    std::unique_ptr<UserStore> store = UserStore::open(path);
    ASSERT_TRUE(store);
    const QString subject = QStringLiteral("zy_zyys");
    OpenPaper underWay;
    underWay.subject = subject;
    underWay.started = QDateTime(QDate(2026, 12, 13), QTime(9, 0), Qt::UTC);
    underWay.timeLimit = 40 * 60;
    underWay.questionIds = {QStringLiteral("9"), QStringLiteral("4")};
    underWay.answers = {std::nullopt, std::nullopt};
    underWay.flagged = {false, false};
    underWay.paperId = QStringLiteral("5");
    underWay.paperName = QStringLiteral("2023年真题");
    underWay.passScore = 1;
    // A fixed paper carries its paper id, name and pass score through `startPaper` and a reopen.
    ASSERT_TRUE(store->startPaper(underWay));
    store.reset();
    store = UserStore::open(path);
    EXPECT_EQ(store->openPaper(subject), underWay);

    PaperRecord handedIn =
        samplePaper(subject, QDateTime(QDate(2026, 12, 13), QTime(9, 30), Qt::UTC), 4);
    handedIn.paperId = underWay.paperId;
    handedIn.paperName = underWay.paperName;
    // `addPaper` returns the new row's id inside a `Result`.
    const Result<qint64> id = store->addPaper(handedIn);
    ASSERT_TRUE(id);
    handedIn.id = id.value();
    EXPECT_EQ(store->paper(id.value()), handedIn);
    EXPECT_EQ(store->papers(subject).first().paperName, QStringLiteral("2023年真题"));
}

} // namespace

namespace {

// Every table of the store refuses inserts, updates and deletes, as a full
// disk or a damaged page would.
void refuseEveryWrite(const QString& path)
{
    // Adds a BEFORE trigger for each of insert, update and delete on each of the seven tables, 21
    // in all. Each trigger aborts its statement with 'refused', so every write fails while reads
    // still work.
    std::unique_ptr<SqlConnection> db = SqlConnection::open(path, {});
    ASSERT_TRUE(db);
    for (const char* table : {"examDate", "examRoom", "openPaper", "openPaperQuestion", "paper",
                              "answerLog", "reviewCard"}) {
        for (const char* change : {"insert", "update", "delete"}) {
            ASSERT_TRUE(db->executeUpdate(
                QStringLiteral("create trigger refuse_%1_%2 before %2 on %1 begin select "
                               "raise(abort, 'refused'); end")
                    .arg(QLatin1String(table), QLatin1String(change))));
        }
    }
}

} // namespace

// Each writer of the store, refused: the result says in words what was not
// saved, and what the store held before is still there.
TEST_F(UserStoreTest, ARefusedWriteSaysWhatWasNotSaved)
{
    // Stored before the triggers go in: an exam date, a paper under way with one question, and one
    // wrong answer. The wrong answer, scheduled by `ReviewSchedule::next`, leaves a log entry and
    // a review card for question "7".
    const QString subject = QStringLiteral("zy_zyys");
    const QDateTime now = QDateTime::currentDateTimeUtc();
    std::unique_ptr<UserStore> store = UserStore::open(path);
    ASSERT_TRUE(store);
    ASSERT_TRUE(store->setExamDate(subject, QDate(2027, 8, 20)));
    ASSERT_TRUE(store->startPaper(
        {subject, now, 600, 60, {QStringLiteral("1")}, {std::nullopt}, {}, 0, {}, {}, {}, {}, -1}));
    const AnswerRecord wrong{now, subject, QStringLiteral("7"), QStringLiteral("A"),
                             AnswerRecord::Verdict::Wrong};
    ASSERT_TRUE(store->recordAnswers({wrong}, &ReviewSchedule::next));
    // From here on every write fails, so all setup must come before this call.
    refuseEveryWrite(path);

    // Each row names a writer, makes the call and gives the exact message the failure must carry.
    const struct {
        const char* writer;
        std::function<Result<>()> write;
        QString message;
    } rows[] = {
        {"exam date", [&] { return store->setExamDate(subject, QDate(2027, 9, 1)); },
         QStringLiteral("考试日期没有保存，请稍后再试")},
        {"exam room settings",
         [&] {
             return store->setExamRoomSettings(subject, {120, 70});
         },
         QStringLiteral("考试时长和及格线没有保存，请稍后再试")},
        {"paper under way",
         [&] {
             return store->startPaper({subject,
                                       now,
                                       60,
                                       60,
                                       {QStringLiteral("2")},
                                       {std::nullopt},
                                       {},
                                       0,
                                       {},
                                       {},
                                       {},
                                       {},
                                       -1});
         },
         QStringLiteral("试卷没有保存：离开考场后将无法继续这份试卷")},
        {"answers",
         [&] {
             return store->saveAnswers(subject, {{0, QStringLiteral("B")}});
         },
         QStringLiteral("答案没有保存：离开考场后将无法找回")},
        {"handed-in paper",
         [&] {
             const Result<qint64> added = store->addPaper(samplePaper(subject, now, 3));
             // `addPaper` returns `Result<qint64>`, so its failure message is moved into a plain
             // `Result<>` to fit the table.
             return added ? Result<>() : Result<>(Failure{added.message()});
         },
         QStringLiteral("这次交卷的成绩没有保存")},
        {"answer log", [&] { return ReviewSchedule::record(*store, {wrong}); },
         QStringLiteral("1道题的答题记录没有保存，错题复习计划也没有更新")},
        {"review schedule",
         [&] { return store->removeReviewCards(subject, {QStringLiteral("7")}); },
         QStringLiteral("错题复习计划没有更新，请稍后再试")},
    };
    // Every writer must fail and say in words what was not saved.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.writer);
        const Result<> written = row.write();
        EXPECT_FALSE(written);
        EXPECT_EQ(written.message(), row.message);
    }
    EXPECT_EQ(store->examDate(subject), QDate(2027, 8, 20));
    // The exam-room settings are still the defaults, because none were saved before the triggers
    // went in.
    EXPECT_EQ(store->examRoomSettings(subject), ExamRoomSettings());
    ASSERT_TRUE(store->openPaper(subject));
    EXPECT_EQ(store->openPaper(subject)->questionIds, QStringList{QStringLiteral("1")});
    // The refused answer must leave question 0 with no answer.
    EXPECT_EQ(store->openPaper(subject)->answers.value(0), std::nullopt);
    EXPECT_TRUE(store->papers(subject).isEmpty());
    EXPECT_EQ(store->answerLog(subject).size(), 1);
    // The refused removal leaves the review card in place.
    EXPECT_TRUE(store->reviewCard(subject, QStringLiteral("7")));
}
