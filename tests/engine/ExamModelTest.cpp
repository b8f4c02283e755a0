/*
 * Exercises ExamModel against a small bank that TestBank writes into a temporary folder, reached
 * through a real Session and its DatabaseManager. Each test installs bank content, starts a run by
 * setting a mode and a chapter and calling getQuestion, and waits for the over signal. It then
 * walks the list with getNextQuestion and getPreQuestion and checks both the model's state and the
 * tQue columns, read back through exec. In these expectations userStatus "1" appears for a
 * question that was shown or answered wrong, and "2" for a right answer. The tests also cover
 * superseded runs, mock-paper hand-in (at once or in the background), the answersConfirmed and
 * verdictNotStored signals, candidate-marked written answers, and writes the bank refuses.
 */
#include "engine/ExamModel.h"
#include "session/Session.h"
#include "tests/support/TestBank.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// Default chapter for run(), matching the chapter tenQuestions puts its questions in.
const QString kChapter = QStringLiteral("2");

// Chapter 2: ten single-choice questions, ids 1 to 10, answer "A".
BankContent tenQuestions()
{
    TestBank::Builder bank;
    // Chapter 2 sits under chapter 1; all ten questions go into group 20 of chapter 2.
    bank.chapter(1, QStringLiteral("基础")).chapter(2, QStringLiteral("阴阳"), 1).group(20, 2, 1);
    for (int id = 1; id <= 10; ++id)
        bank.question(id, 20, QStringLiteral("题%1").arg(id));
    return bank.content;
}

// Chapter 1: three single-choice questions, ids 1 to 3, none answered yet.
BankContent threeQuestions()
{
    TestBank::Builder bank;
    bank.chapter(1, QStringLiteral("章")).group(1, 1, 1);
    for (int id = 1; id <= 3; ++id)
        bank.question(id, 1, QStringLiteral("题%1").arg(id));
    return bank.content;
}

class ExamModelTest : public ::testing::Test {
protected:
    // Session for account "tester" with both folders inside the temporary folder. The model keeps
    // the session's manager and dbModel, and m_model is destroyed before m_session because it is
    // declared after it.
    void SetUp() override
    {
        m_session = std::make_unique<Session>(
            QStringLiteral("tester"), Session::Device{m_dir.filePath(QStringLiteral("Documents")),
                                                      m_dir.filePath(QStringLiteral("Caches")),
                                                      TestBank::passphrase(), nullptr});
        m_manager = &m_session->databaseManager();
        m_model = std::make_unique<ExamModel>(*m_manager, m_session->dbModel());
    }

    // The bank folder name must be saved first: installedDBPath is derived from it, as
    // PathsFollowTheCurrentBankFolder shows.
    void installBank(const BankContent& content)
    {
        m_session->dbModel().saveCurrentDBPath(QStringLiteral("zy_demo"));
        QDir().mkpath(QFileInfo(m_session->installedDBPath()).absolutePath());
        TestBank::write(content, m_session->installedDBPath());
    }

    // Starts a run and waits for its list.
    void run(PracticeMode mode, int start = 1, const QString& chapter = kChapter)
    {
        m_model->setQuestionModel(mode);
        m_model->setCategortID(chapter);
        m_model->setCategortName(QStringLiteral("阴阳"));
        QSignalSpy over(m_model.get(), &ExamModel::over);
        m_model->getQuestion(start);
        ASSERT_TRUE(over.wait(10000)) << "no over for mode " << modeNumber(mode);
    }

    // Opens the bank and returns the first column of the first row, or an empty string when there
    // is no row.
    QString exec(const QString& sql)
    {
        QString value;
        DAO(*m_manager).openBank();
        m_manager->databaseQueue()->runWithConnection([&](SqlConnection& db) {
            std::optional<ResultSet> rows = db.executeQuery(sql);
            if (rows && rows->next())
                value = rows->stringForColumnIndex(0);
        });
        return value;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<Session> m_session;
    DatabaseManager* m_manager = nullptr;
    std::unique_ptr<ExamModel> m_model;
};

// Chapter 2 has thirty questions (ids 1 to 30) and chapter 3 has ten (31 to 40), so the list size
// tells which run was announced.
TEST_F(ExamModelTest, ANewerRunMakesTheOlderOnesListVoid)
{
    TestBank::Builder bank;
    bank.chapter(1, QStringLiteral("基础"))
        .chapter(2, QStringLiteral("阴阳"), 1)
        .chapter(3, QStringLiteral("五行"), 1);
    bank.group(20, 2, 1).group(30, 3, 1);
    for (int id = 1; id <= 40; ++id)
        bank.question(id, id <= 30 ? 20 : 30, QStringLiteral("题%1").arg(id));
    installBank(bank.content);

    QSignalSpy over(m_model.get(), &ExamModel::over);
    QList<int> sizes;
    QObject::connect(m_model.get(), &ExamModel::over, m_model.get(),
                     [&] { sizes.append(int(m_model->questionArray().size())); });
    m_model->setQuestionModel(PracticeMode::ChapterPractice);
    m_model->setCategortID(QStringLiteral("2"));
    m_model->getQuestion(1);
    m_model->setCategortID(QStringLiteral("3")); // chosen while chapter 2 still loads
    m_model->getQuestion(1);
    ASSERT_TRUE(over.wait(10000));
    // Waits half a second more for a late announcement from the first run; sizes must still hold
    // one entry.
    over.wait(500); // a second announcement would come now
    EXPECT_EQ(sizes, QList<int>{10}) << "over fires once, with chapter 3's ten questions";
    EXPECT_EQ(m_model->getNextQuestion()->medicalId, u"31");
}

// The second getQuestion supersedes the first run while its loader still waits; destroying the
// model must return rather than block on it.
TEST_F(ExamModelTest, AModelGoingAwayMidLoadDoesNotHang)
{
    installBank(tenQuestions());
    auto model = std::make_unique<ExamModel>(*m_manager, m_session->dbModel());
    model->setQuestionModel(PracticeMode::ChapterPractice);
    model->setCategortID(kChapter);
    model->getQuestion(1);
    model->getQuestion(1);
    QThread::msleep(200); // the loader has handed over and waits
    model.reset();        // returns: the waiting loader is let go
    SUCCEED();
}

// The downloaded bank is shared under Caches per bank folder, while DBPath is the account's own
// copy under Documents/Banks/tester.
TEST_F(ExamModelTest, PathsFollowTheCurrentBankFolder)
{
    EXPECT_TRUE(m_session->DBPath().isEmpty()) << "no current bank";
    EXPECT_FALSE(m_session->hasDB());
    installBank(tenQuestions());
    const QString root = m_dir.filePath(QStringLiteral("Caches/zy_demo"));
    EXPECT_EQ(m_session->downPath(), root);
    EXPECT_EQ(m_session->zipPath(), root + QStringLiteral("/MedicalDB.zip"));
    EXPECT_EQ(m_session->installedDBPath(), root + QStringLiteral("/MedicalDB/MedicalDB.db"));
    EXPECT_EQ(m_session->DBPath(),
              m_dir.filePath(QStringLiteral("Documents/Banks/tester/zy_demo/MedicalDB.db")))
        << "the account's own copy, in the data folder";
    EXPECT_EQ(m_session->imgPath(), root + QStringLiteral("/MedicalDB/images"));
    EXPECT_TRUE(m_session->hasDB());
    EXPECT_TRUE(QFile::exists(m_dir.filePath(QStringLiteral("Documents/tester.plist"))));
}

// Start 5 makes the first getNextQuestion hand out the fifth question; currentIndex counts from 1,
// so stepping back to the fourth gives 4.
TEST_F(ExamModelTest, LearningRecordStartsAtTheGivenPosition)
{
    installBank(tenQuestions());
    run(PracticeMode::LearningRecord, 5);
    ASSERT_EQ(m_model->questionArray().size(), 10);
    const QuestionPtr fifth = m_model->getNextQuestion();
    ASSERT_TRUE(fifth);
    EXPECT_EQ(fifth->medicalId, u"5");
    EXPECT_EQ(fifth->questionNum, u"5");
    EXPECT_EQ(exec(QStringLiteral("select userStatus from tQue where queId = 5")), u"1")
        << "marked when shown";
    const QuestionPtr fourth = m_model->getPreQuestion();
    ASSERT_TRUE(fourth);
    EXPECT_EQ(fourth->medicalId, u"4");
    EXPECT_EQ(m_model->currentIndex(), 4);
}

// Chapter practice starts at the first question whatever start is passed.
TEST_F(ExamModelTest, ChapterPracticeIgnoresTheStartPosition)
{
    installBank(tenQuestions());
    run(PracticeMode::ChapterPractice, 5);
    EXPECT_EQ(m_model->getNextQuestion()->medicalId, u"1");
    EXPECT_FALSE(m_model->getPreQuestion()) << "already the first";
}

// Start 25 in a ten-question list is clamped to the last one; a further next returns null and the
// index stays 10.
TEST_F(ExamModelTest, AStartPastTheEndStartsAtTheLastQuestion)
{
    installBank(tenQuestions());
    run(PracticeMode::Statistics, 25);
    const QuestionPtr last = m_model->getNextQuestion();
    ASSERT_TRUE(last);
    EXPECT_EQ(last->medicalId, u"10");
    EXPECT_FALSE(m_model->getNextQuestion());
    EXPECT_EQ(m_model->currentIndex(), 10);
}

// A step past the end returns null but leaves the current question on the tenth.
TEST_F(ExamModelTest, WalkingPastTheEndHandsOutNothing)
{
    installBank(tenQuestions());
    run(PracticeMode::ChapterPractice);
    for (int i = 1; i <= 10; ++i)
        ASSERT_EQ(m_model->getNextQuestion()->questionNum, QString::number(i));
    EXPECT_FALSE(m_model->getNextQuestion());
    EXPECT_EQ(m_model->currentIndex(), 10);
    EXPECT_EQ(m_model->currentQuestion()->medicalId, u"10");
}

// Walking to the end without confirming leaves every userStatus null; confirming "A", the right
// answer here, stores "2".
TEST_F(ExamModelTest, RandomPracticeNeverMarksWhatWasNotConfirmed)
{
    installBank(tenQuestions());
    run(PracticeMode::RandomPractice);
    ASSERT_EQ(m_model->questionArray().size(), 10);
    while (m_model->getNextQuestion()) {
    }
    EXPECT_EQ(exec(QStringLiteral("select count(*) from tQue where userStatus is not null")), u"0");
    const QuestionPtr confirmed = m_model->currentQuestion();
    confirmed->currentAnswer = QStringLiteral("A");
    m_model->checkQuestion(confirmed);
    EXPECT_TRUE(confirmed->isAnswerRight);
    EXPECT_EQ(exec(QStringLiteral("select userStatus from tQue where queId = %1")
                       .arg(confirmed->medicalId)),
              u"2");
}

// Five questions: three of type 1 and two of type 8. Only the type-1 ones count as choice
// questions, so allQNumber is 3, and with only question 2 answered right, cdQNumber counts the
// other 2 as wrong.
TEST_F(ExamModelTest, HandingInCountsObjectiveQuestions)
{
    TestBank::Builder bank;
    bank.chapter(1, QStringLiteral("章"))
        .group(1, 1, 1)
        .question(1, 1, QStringLiteral("一"))
        .question(2, 1, QStringLiteral("二"))
        .question(3, 1, QStringLiteral("三"))
        .group(2, 1, 8)
        .question(4, 2, QStringLiteral("四"))
        .question(5, 2, QStringLiteral("五"));
    installBank(bank.content);
    m_session->dbModel().saveCategorySet({{QStringLiteral("1"), QStringLiteral("1")}});
    m_session->dbModel().saveTypeSet(
        {{QStringLiteral("1"), QStringLiteral("3")}, {QStringLiteral("8"), QStringLiteral("2")}});
    exec(QStringLiteral("update tQue set userFav = 1 where queId = 3"));
    run(PracticeMode::MockExam);
    ASSERT_EQ(m_model->questionArray().size(), 5);
    for (const QuestionPtr& question : m_model->questionArray()) {
        if (question->medicalId == u"2")
            question->currentAnswer = QStringLiteral("A");
    }
    m_model->handPaper();
    EXPECT_EQ(m_model->allQNumber(), 3);
    EXPECT_EQ(m_model->cdQNumber(), 2);
    EXPECT_EQ(m_model->kaoResult(), QStringLiteral("考试结果如下：一共3道选择题，答错2道"));
    EXPECT_EQ(
        exec(QStringLiteral(
            "select group_concat(userStatus) from (select userStatus from tQue order by queId)")),
        QStringLiteral("1,2,1,2,2"));
    EXPECT_EQ(exec(QStringLiteral("select userFav from tQue where queId = 3")), u"1")
        << "a favourite survives marking";
}

// Question 1 already holds a right answer "A". Paging shows questions 1 and 2 and never reaches 3.
TEST_F(ExamModelTest, AGlanceOrAnUnansweredHandInKeepsTheRecordedVerdict)
{
    installBank(threeQuestions());
    exec(QStringLiteral("update tQue set userStatus = '2', userAnswer = 'A' where queId = 1"));

    // Paging through a chapter: the earlier right answer stays, a new question is marked.
    run(PracticeMode::ChapterPractice, 1, QStringLiteral("1"));
    m_model->getNextQuestion();
    m_model->getNextQuestion();
    // Each token is status then answer for ids 1 to 3: question 1 keeps "2A", question 2 was
    // marked "1" when shown, and question 3 stays unmarked.
    EXPECT_EQ(exec(QStringLiteral("select group_concat(ifnull(userStatus, '-') || "
                                  "ifnull(userAnswer, '-'), ' ') from tQue order by queId")),
              QStringLiteral("2A 1- --"));

    // A mock paper handed in blank counts every question wrong, and stores
    // verdicts only where the bank held none.
    m_session->dbModel().saveCategorySet({{QStringLiteral("1"), QStringLiteral("1")}});
    m_session->dbModel().saveTypeSet({{QStringLiteral("1"), QStringLiteral("3")}});
    run(PracticeMode::MockExam);
    m_model->handPaper();
    // The blank paper counts all 3 wrong, but only question 3, which had no verdict, gets a new
    // "1".
    EXPECT_EQ(m_model->cdQNumber(), 3);
    EXPECT_EQ(exec(QStringLiteral("select group_concat(ifnull(userStatus, '-') || "
                                  "ifnull(userAnswer, '-'), ' ') from tQue order by queId")),
              QStringLiteral("2A 1- 1-"));
}

// With "只记录作答过的题" chosen, only answers given reach the bank; the
// paper's score still counts a blank question wrong.
TEST_F(ExamModelTest, AnsweredOnlyLeavesUnansweredQuestionsUnmarked)
{
    installBank(threeQuestions());
    m_session->dbModel().saveAnsweredOnly(true);
    // Same status-and-answer encoding as the test above, with "-" for null.
    const auto stored = [this] {
        return exec(QStringLiteral("select group_concat(ifnull(userStatus, '-') || "
                                   "ifnull(userAnswer, '-'), ' ') from tQue order by queId"));
    };

    run(PracticeMode::ChapterPractice, 1, QStringLiteral("1"));
    m_model->getNextQuestion();
    m_model->getNextQuestion();
    // A confirm with no choice made stores nothing while answered-only is on.
    m_model->checkQuestion(m_model->currentQuestion()); // confirmed with nothing chosen
    EXPECT_EQ(stored(), QStringLiteral("-- -- --"));

    m_session->dbModel().saveCategorySet({{QStringLiteral("1"), QStringLiteral("1")}});
    m_session->dbModel().saveTypeSet({{QStringLiteral("1"), QStringLiteral("3")}});
    // Both hand-in paths must obey answered-only; the rows are cleared before each round so the
    // rounds don't see each other's writes.
    for (const bool background : {false, true}) {
        SCOPED_TRACE(background ? "stored in the background" : "stored at once");
        exec(QStringLiteral("update tQue set userStatus = null, userAnswer = null"));
        run(PracticeMode::MockExam);
        for (const QuestionPtr& question : m_model->questionArray()) {
            if (question->medicalId == u"2")
                question->currentAnswer = QStringLiteral("E");
        }
        if (background) {
            QObject context;
            bool done = false;
            m_model->handPaper(&context, [&done](const Result<>&) { done = true; });
            ASSERT_TRUE(QTest::qWaitFor([&done] { return done; }, 10000));
        } else {
            m_model->handPaper();
        }
        EXPECT_EQ(m_model->cdQNumber(), 3) << "a blank question still scores nothing";
        // Only question 2, answered "E" and so wrong, is stored.
        EXPECT_EQ(stored(), QStringLiteral("-- 1E --"));
    }
}

// Four of ten answered right gives cdQNumber 6 straight away, before the background store
// finishes.
TEST_F(ExamModelTest, APaperHandedInInTheBackgroundIsStoredBeforeTheCallback)
{
    installBank(tenQuestions());
    m_session->dbModel().saveCategorySet({{kChapter, QStringLiteral("1")}});
    m_session->dbModel().saveTypeSet({{QStringLiteral("1"), QStringLiteral("10")}});
    run(PracticeMode::MockExam);
    ASSERT_EQ(m_model->questionArray().size(), 10);
    for (int i = 0; i < 4; ++i)
        m_model->questionArray().at(i)->currentAnswer = QStringLiteral("A");

    QObject context;
    int calls = 0;
    QString storedWhenCalled;
    m_model->handPaper(&context, [&](const Result<>&) {
        ++calls;
        // The callback runs on the context object's thread, not the storing thread.
        EXPECT_EQ(QThread::currentThread(), context.thread());
        // Read inside the callback to show the rows were written before it was called.
        storedWhenCalled = exec(QStringLiteral("select count(*) from tQue where userStatus = '2'"));
    });
    EXPECT_EQ(m_model->cdQNumber(), 6) << "the totals are there at once";
    ASSERT_TRUE(QTest::qWaitFor([&] { return calls > 0; }, 10000));
    EXPECT_EQ(storedWhenCalled, u"4");
    EXPECT_EQ(exec(QStringLiteral("select count(*) from tQue where userStatus = '1'")), u"6");

    // A screen gone before the paper is stored is not called back; the paper is still stored.
    exec(QStringLiteral("update tQue set userStatus = null, userAnswer = null"));
    auto gone = std::make_unique<QObject>();
    bool calledGone = false;
    m_model->handPaper(gone.get(), [&](const Result<>&) { calledGone = true; });
    // The context is destroyed while the store may still be running, so the callback must never be
    // made.
    gone.reset();
    m_model.reset(); // waits for the store
    EXPECT_FALSE(calledGone);
    // Delivers any queued callback; none may arrive.
    QCoreApplication::processEvents();
    EXPECT_FALSE(calledGone);
    EXPECT_EQ(exec(QStringLiteral("select count(*) from tQue where userStatus is not null")),
              u"10");
}

TEST_F(ExamModelTest, AReadyMadeListSupersedesARunStillLoading)
{
    installBank(tenQuestions());
    QSignalSpy over(m_model.get(), &ExamModel::over);
    m_model->setQuestionModel(PracticeMode::ChapterPractice);
    m_model->setCategortID(kChapter);
    m_model->getQuestion(1);
    const quint64 loading = m_model->runId();
    EXPECT_TRUE(m_model->isLoading());

    auto found = std::make_shared<Question>();
    found->medicalId = QStringLiteral("7");
    // The ready-made list replaces the loading run: a new runId, no loading state, and Favourites
    // mode.
    m_model->startReadyMadeRun({found}, 0);
    EXPECT_NE(m_model->runId(), loading);
    EXPECT_FALSE(m_model->isLoading());
    EXPECT_EQ(m_model->questionModel(), PracticeMode::Favourites);

    // The chapter's list (a few milliseconds of work) arrives meanwhile and is dropped.
    QTest::qWait(1000);
    // The superseded chapter run never emits over, even after its list is ready.
    EXPECT_EQ(over.count(), 0);
    ASSERT_EQ(m_model->questionArray().size(), 1);
    EXPECT_EQ(m_model->getNextQuestion()->medicalId, u"7");
}

TEST_F(ExamModelTest, AnEmptyRunStillAnnouncesOver)
{
    installBank(tenQuestions());
    // No question has a note, so the list is empty, yet run() still sees over.
    run(PracticeMode::Notes);
    EXPECT_TRUE(m_model->questionArray().isEmpty());
    EXPECT_FALSE(m_model->getNextQuestion());
    run(PracticeMode::MockExam); // no exam settings yet
    EXPECT_TRUE(m_model->questionArray().isEmpty());
    // 42 is not a mode the model knows; it still produces an empty list and over.
    run(static_cast<PracticeMode>(42));
    EXPECT_TRUE(m_model->questionArray().isEmpty());
}

TEST_F(ExamModelTest, HandedOutQuestionsAreRefreshedAndFavouritesStored)
{
    installBank(tenQuestions());
    exec(QStringLiteral("update tQue set userFav = 1, userNote = '旧笔记' where queId = 1"));
    // A handed-out question carries the stored favourite and note; collect and saveNote then write
    // the changed values back to its row.
    run(PracticeMode::ChapterPractice);
    const QuestionPtr first = m_model->getNextQuestion();
    EXPECT_TRUE(first->isCollect);
    EXPECT_EQ(first->noteStr, QStringLiteral("旧笔记"));
    first->isCollect = false;
    m_model->collect(first);
    first->noteStr = QStringLiteral("新笔记");
    m_model->saveNote(first);
    EXPECT_EQ(exec(QStringLiteral("select userFav || userNote from tQue where queId = 1")),
              QStringLiteral("0新笔记"));
}

// Each mode starts from stored position "1"; after three steps only chapter practice and learning
// record store "3".
TEST_F(ExamModelTest, PositionIsSavedInChapterPracticeAndLearningRecordOnly)
{
    installBank(tenQuestions());
    for (PracticeMode mode : {PracticeMode::ChapterPractice, PracticeMode::LearningRecord,
                              PracticeMode::Favourites, PracticeMode::Statistics}) {
        m_session->dbModel().saveCategory(kChapter, QStringLiteral("1"), QString());
        run(mode, 1);
        for (int i = 0; i < 3; ++i)
            m_model->getNextQuestion();
        m_model->saveStudyRecord();
        const bool saved =
            mode == PracticeMode::ChapterPractice || mode == PracticeMode::LearningRecord;
        EXPECT_EQ(m_session->dbModel().categoryRecordId(kChapter), saved ? u"3" : u"1")
            << modeNumber(mode);
    }
}

// The main thread keeps rewriting all ten answers in one transaction, alternating "C" and "B",
// while the model loads in the background.
TEST_F(ExamModelTest, BackgroundLoadNeverSeesHalfATransaction)
{
    installBank(tenQuestions());
    // While loads run, the main thread rewrites every stored answer in one
    // transaction at a time, statement by statement.
    for (int round = 0; round < 5; ++round) {
        m_model->setQuestionModel(PracticeMode::LearningRecord);
        m_model->setCategortID(kChapter);
        QSignalSpy over(m_model.get(), &ExamModel::over);
        m_model->getQuestion(1);
        int writes = 0;
        while (over.isEmpty()) {
            const QString answer = writes++ % 2 ? QStringLiteral("B") : QStringLiteral("C");
            m_manager->databaseQueue()->runInTransaction([&](SqlConnection& db, bool&) {
                for (int id = 1; id <= 10; ++id)
                    db.executeUpdate(
                        QStringLiteral("update tQue set userAnswer = ? where queId = ?"),
                        {answer, qint64(id)});
            });
            QCoreApplication::processEvents();
        }
        const QList<QuestionPtr> loaded = m_model->questionArray();
        ASSERT_EQ(loaded.size(), 10);
        // A load that read between two statements of a transaction would hold a mix of "B" and
        // "C"; all ten must match.
        for (const QuestionPtr& question : loaded)
            EXPECT_EQ(question->currentAnswer, loaded.first()->currentAnswer);
    }
}

} // namespace

namespace {

TEST_F(ExamModelTest, OnlyConfirmedAnswersAreReportedAndEachOnce)
{
    TestBank::Builder bank;
    bank.chapter(1, QStringLiteral("章")).group(1, 1, 1);
    for (int id = 1; id <= 3; ++id)
        bank.question(id, 1, QStringLiteral("题%1").arg(id));
    // Question 4 is a type-12 essay with a reference answer, placed beside three type-1 choices.
    bank.group(2, 1, 12).question(4, 2, QStringLiteral("论述"), QStringLiteral("答"));
    installBank(bank.content);
    m_session->dbModel().saveCategorySet({{QStringLiteral("1"), QStringLiteral("1")}});
    m_session->dbModel().saveTypeSet(
        {{QStringLiteral("1"), QStringLiteral("3")}, {QStringLiteral("12"), QStringLiteral("1")}});
    QSignalSpy reported(m_model.get(), &ExamModel::answersConfirmed);

    run(PracticeMode::ChapterPractice, 1, QStringLiteral("1"));
    while (m_model->getNextQuestion()) {
    }
    // Walking through the chapter shows questions but confirms none, so nothing is reported.
    EXPECT_EQ(reported.size(), 0) << "questions merely shown";
    const QuestionPtr shown = m_model->questionArray().first();
    ASSERT_EQ(shown->categoryTypeId, u"1");
    shown->currentAnswer = QStringLiteral("B");
    m_model->checkQuestion(shown);
    ASSERT_EQ(reported.size(), 1);
    const auto first = reported.takeFirst().at(0).value<QList<ConfirmedAnswer>>();
    ASSERT_EQ(first.size(), 1);
    EXPECT_EQ(first.at(0).questionId, shown->medicalId);
    EXPECT_EQ(first.at(0).answer, std::optional<QString>(QStringLiteral("B")));
    // The confirmed "B" is reported with right false, since these questions' answer is "A".
    EXPECT_EQ(first.at(0).right, std::optional<bool>(false));

    // A mock paper: the question confirmed on the screen was reported then;
    // the hand-in reports the other answered ones, but not an essay still
    // waiting for its candidate's verdict.
    run(PracticeMode::MockExam);
    ASSERT_EQ(m_model->questionArray().size(), 4);
    for (const QuestionPtr& question : m_model->questionArray()) {
        if (question->medicalId == u"1") {
            question->currentAnswer = QStringLiteral("A");
            m_model->checkQuestion(question);
            // isShowAnswer marks question 1 as already confirmed, so the hand-in does not report
            // it again.
            question->isShowAnswer = true; // as the question view does on confirming
        } else if (question->medicalId == u"2") {
            question->currentAnswer = QStringLiteral("A");
        } else if (question->medicalId == u"4") {
            question->currentAnswer = QStringLiteral("论");
        }
    }
    ASSERT_EQ(reported.size(), 1);
    reported.clear();
    m_model->handPaper();
    ASSERT_EQ(reported.size(), 1);
    QList<ConfirmedAnswer> handedIn = reported.at(0).at(0).value<QList<ConfirmedAnswer>>();
    std::sort(handedIn.begin(), handedIn.end(),
              [](const auto& a, const auto& b) { return a.questionId < b.questionId; });
    // Only question 2 is reported: question 1 was reported on confirming, question 3 was left
    // blank, and the essay awaits its verdict.
    ASSERT_EQ(handedIn.size(), 1);
    EXPECT_EQ(handedIn.at(0).questionId, u"2");
    EXPECT_EQ(handedIn.at(0).right, std::optional<bool>(true));
}

// A written answer is marked by its candidate: nothing reaches the bank or
// the log until the verdict, which arrives once and counts like a marked choice.
TEST_F(ExamModelTest, AWrittenAnswerTakesTheCandidatesVerdictOnce)
{
    TestBank::Builder bank;
    bank.chapter(1, QStringLiteral("章")).group(1, 1, 12);
    bank.question(1, 1, QStringLiteral("论述"), QStringLiteral("参考答案"));
    bank.question(2, 1, QStringLiteral("简述"), QStringLiteral("参考答案"));
    installBank(bank.content);
    QSignalSpy reported(m_model.get(), &ExamModel::answersConfirmed);

    run(PracticeMode::ChapterPractice, 1, QStringLiteral("1"));
    const QuestionPtr essay = m_model->getNextQuestion();
    ASSERT_TRUE(essay);
    essay->currentAnswer = QStringLiteral("我的答案");
    // A written answer is neither stored nor reported until judgeQuestion gives a verdict.
    m_model->checkQuestion(essay); // a confirm before the verdict marks nothing
    ASSERT_TRUE(m_model->getNextQuestion());
    EXPECT_EQ(exec(QStringLiteral("select count(*) from tQue where userStatus is not null")), u"0");
    EXPECT_EQ(reported.size(), 0);

    m_model->judgeQuestion(essay, false);
    // A second verdict is ignored: one report in total, and right stays false.
    m_model->judgeQuestion(essay, true); // the first verdict stands
    ASSERT_EQ(reported.size(), 1);
    const auto judged = reported.at(0).at(0).value<QList<ConfirmedAnswer>>();
    ASSERT_EQ(judged.size(), 1);
    EXPECT_EQ(judged.at(0).right, std::optional<bool>(false));
    EXPECT_FALSE(essay->isAnswerRight);
    EXPECT_EQ(exec(QStringLiteral("select userStatus from tQue where queId = 1")), u"1"); // wrong

    // Shown again, in this run or a later one, it keeps the verdict.
    ASSERT_TRUE(m_model->getPreQuestion());
    run(PracticeMode::ChapterPractice, 1, QStringLiteral("1"));
    ASSERT_TRUE(m_model->getNextQuestion());
    EXPECT_EQ(exec(QStringLiteral("select userStatus from tQue where queId = 1")), u"1"); // wrong
    // The stored wrong verdict puts the essay in the chapter's wrong-question list.
    run(PracticeMode::WrongQuestions, 1, QStringLiteral("1"));
    ASSERT_EQ(m_model->questionArray().size(), 1);
    EXPECT_EQ(m_model->questionArray().first()->medicalId, u"1");
}

} // namespace

namespace {

// Every write the practice engine makes, against a bank that refuses the
// second question's row: each says in words what was not saved.
TEST_F(ExamModelTest, ARefusedWriteIsReportedByEveryWriter)
{
    installBank(tenQuestions());
    run(PracticeMode::ChapterPractice);
    ASSERT_EQ(m_model->questionArray().size(), 10);
    // The trigger aborts any update of question 2's row, so every write that touches it fails
    // while the other rows still take writes.
    exec(QStringLiteral("create trigger refuse before update on tQue when new.queId = '2' "
                        "begin select raise(abort, 'refused'); end"));
    const QuestionPtr refused = m_model->questionArray().at(1);
    refused->currentAnswer = QStringLiteral("A");
    const QString verdictLost = QStringLiteral("有1道题的答题结果没有保存");

    // Each synchronous writer returns a Result whose message names what was not saved.
    EXPECT_EQ(m_model->checkQuestion(refused).message(), verdictLost);
    refused->isCollect = true;
    EXPECT_EQ(m_model->collect(refused).message(), QStringLiteral("收藏没有保存，请稍后再试"));
    refused->noteStr = QStringLiteral("笔记");
    EXPECT_EQ(m_model->saveNote(refused).message(), QStringLiteral("笔记没有保存，请稍后再试"));
    EXPECT_EQ(exec(QStringLiteral("select count(*) from tQue where queId = '2' and (userFav = "
                                  "'1' or length(userNote) > 0 or userStatus is not null)")),
              u"0");

    // The page turn stores its verdict later; the failure comes back as a signal.
    QSignalSpy lost(m_model.get(), &ExamModel::verdictNotStored);
    // Setting index 1 makes the next question handed out the refused one, whose shown mark is
    // stored later in the background.
    m_model->setCurrentIndex(1);
    ASSERT_EQ(m_model->getNextQuestion(), refused);
    // The background failure arrives through verdictNotStored, carrying the same message as the
    // synchronous writers.
    ASSERT_TRUE(lost.wait(10000));
    EXPECT_EQ(lost.first().first().toString(), verdictLost);

    // Both hand-in paths report the lost verdict: the synchronous one in its return value, the
    // background one in its callback.
    EXPECT_EQ(m_model->handPaper().message(), verdictLost);
    QObject context;
    std::optional<Result<>> handedIn;
    m_model->handPaper(&context, [&](const Result<>& stored) { handedIn = stored; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return handedIn.has_value(); }, 10000));
    EXPECT_EQ(handedIn->message(), verdictLost);
    // The nine other questions are marked even though question 2's row refused its write.
    EXPECT_EQ(exec(QStringLiteral("select count(*) from tQue where userStatus is not null")), u"9")
        << "the rest of the paper is stored";
}

} // namespace
