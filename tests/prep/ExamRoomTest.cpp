// The 全真模考 models: the default paper, marking and storing a handed-in
// paper, and the paper's clock.
#include "bank/DatabaseManager.h"
#include "bank/SqlConnection.h"
#include "prep/ExamTimer.h"
#include "prep/MockPaper.h"
#include "prep/PaperMarking.h"
#include "prep/ReviewSchedule.h"
#include "tests/prep/ExamRoomBank.h"
#include "tests/support/TestBank.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using MockPaper::TypeStock;

// Builds a TypeStock from a type id, its question count and its group count.
TypeStock stock(const char* typeId, int questions, int groups)
{
    return {QString::fromLatin1(typeId), questions, groups};
}

TEST(MockPaperTest, TheDefaultPaperFollowsTheBanksProportions)
{
    struct Case {
        const char* what;
        QList<TypeStock> stock;
        int total;
        StringDictionary expected;
    };
    // Turns type/count pairs into the string-to-string dictionary that defaultTypeSettings
    // returns.
    const auto dict = [](std::initializer_list<std::pair<const char*, int>> pairs) {
        StringDictionary result;
        for (const auto& [type, count] : pairs)
            result.insert(QString::fromLatin1(type), QString::number(count));
        return result;
    };
    // Worked examples. With 300 and 100 of 400 questions, a total of 100 gives 75 and 25. With 150
    // type-1 questions and 50 type-3 questions in 10 groups, type 3's share of 25 questions
    // becomes 5 groups. For 3 questions from stocks of 1, 2 and 4, the shares 0.43, 0.86 and 1.71
    // floor to 0, 0 and 1. The two leftovers go to the largest remainders, types 2 and 5, and type
    // 1 is dropped. With 10 questions in 2 groups out of 1000, the 0.2-group share still becomes
    // one group.
    const Case cases[] = {
        {"three to one",
         {stock("1", 300, 300), stock("2", 100, 100)},
         100,
         dict({{"1", 75}, {"2", 25}})},
        {"fewer than asked: every question",
         {stock("1", 30, 30), stock("2", 12, 12)},
         100,
         dict({{"1", 30}, {"2", 12}})},
        {"shared stems are counted in groups",
         {stock("1", 150, 150), stock("3", 50, 10)},
         100,
         dict({{"1", 75}, {"3", 5}})},
        {"largest remainders take the rest",
         {stock("1", 1, 1), stock("2", 2, 2), stock("5", 4, 4)},
         3,
         dict({{"2", 1}, {"5", 2}})},
        {"a small shared-stem share is still one group",
         {stock("1", 990, 990), stock("4", 10, 2)},
         100,
         dict({{"1", 99}, {"4", 1}})},
        {"an empty bank", {}, 100, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MockPaper::defaultTypeSettings(c.stock, c.total), c.expected) << c.what;
}

TEST(PaperMarkingTest, PassLineAndSummary)
{
    // The pass line is the percentage of the question count, rounded up: 37 × 60% = 22.2 gives 23,
    // and 10 × 65% = 6.5 gives 7.
    EXPECT_EQ(PaperMarking::passLine(100, 60), 60);
    EXPECT_EQ(PaperMarking::passLine(37, 60), 23); // 22.2 rounds up
    EXPECT_EQ(PaperMarking::passLine(10, 65), 7);
    EXPECT_EQ(PaperMarking::passLine(0, 60), 0);
    EXPECT_EQ(PaperMarking::summary(100, 150, 100, 60),
              QStringLiteral("共100题 · 限时150分钟 · 满分100分 · 及格线60分"));
}

TEST(ExamTimerTest, TheClockRunsFromTheStartAndStopsAtZero)
{
    const QDateTime start(QDate(2026, 12, 13), QTime(9, 0));
    // 150 minutes is a limit of 9000 seconds.
    ExamTimer timer(start, 150 * 60);
    EXPECT_EQ(timer.remaining(start), 9000);
    EXPECT_EQ(ExamTimer::text(timer.remaining(start)), QStringLiteral("150:00"));
    // Times before the start are clamped, so remaining never exceeds the limit.
    EXPECT_EQ(timer.remaining(start.addSecs(-30)), 9000) << "a clock set back gives no extra time";
    EXPECT_EQ(timer.used(start.addSecs(3725)), 3725);
    // With 299 seconds left the text reads 04:59, and urgent() holds only below 300 seconds.
    EXPECT_EQ(ExamTimer::text(timer.remaining(start.addSecs(9000 - 299))), QStringLiteral("04:59"));
    EXPECT_TRUE(ExamTimer::urgent(299));
    EXPECT_FALSE(ExamTimer::urgent(300));
    EXPECT_FALSE(timer.expired(start.addSecs(8999)));
    EXPECT_TRUE(timer.expired(start.addSecs(9000)));
    // Long after the limit, remaining floors at 0 and used caps at 9000.
    EXPECT_EQ(timer.remaining(start.addDays(1)), 0);
    EXPECT_EQ(timer.used(start.addDays(1)), 9000);
    // takeHandIn succeeds once and refuses every later call.
    EXPECT_TRUE(timer.takeHandIn());
    EXPECT_FALSE(timer.takeHandIn()) << "a paper is handed in once";
}

TEST(ExamTimerTest, NoticesAtFifteenAndFiveMinutesLeft)
{
    struct Case {
        int before;
        int after;
        std::optional<int> notice;
    };
    // A notice is reported when a tick moves from above a mark (900 or 300 seconds) to at or below
    // it. 900 → 899 has already passed the mark and reports nothing. A jump from 1200 to 100
    // crosses both marks and reports the later one, 5.
    const Case cases[] = {
        {901, 900, 15}, {900, 899, std::nullopt}, {1000, 950, std::nullopt},
        {301, 300, 5},  {1200, 100, 5},           {300, 0, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExamTimer::noticePassed(c.before, c.after), c.notice)
            << c.before << " -> " << c.after;
}

// The exam-room bank, the shared pair keyed C and D.
class ExamRoomBankTest : public BankTest {
protected:
    void SetUp() override { openBank(examRoomBank(QStringLiteral("D"))); }

    // The paper a user without saved exam settings gets: every objective question.
    QList<QuestionPtr> newUsersPaper()
    {
        DAO dao(*m_manager);
        // The directory exists only while the paper is drawn; the "new" profile in it has no saved
        // settings.
        QTemporaryDir documents;
        DBPathModel settings(QStringLiteral("new"), documents.path());
        return MockPaper::draw(dao,
                               MockPaper::settingsFor(MockPaper::savedSettings(settings), dao));
    }
};

TEST_F(ExamRoomBankTest, ANewUsersPaperIsEveryObjectiveQuestion)
{
    DAO dao(*m_manager);
    // Type 12 essays are missing from the stock. Type 3 counts its 2 questions as one group.
    EXPECT_EQ(MockPaper::objectiveStock(dao),
              (QList<TypeStock>{{QStringLiteral("1"), 6, 6}, {QStringLiteral("3"), 2, 1}}));
    QTemporaryDir documents;
    DBPathModel settings(QStringLiteral("new"), documents.path());
    const MockPaper::Settings chosen =
        MockPaper::settingsFor(MockPaper::savedSettings(settings), dao);
    // Nothing was saved, so saved is false and the paper falls back to the whole objective stock.
    EXPECT_FALSE(chosen.saved);
    const QList<QuestionPtr> paper = MockPaper::draw(dao, chosen);
    QStringList ids;
    for (const QuestionPtr& question : paper)
        ids.append(question->medicalId);
    // Sorted so the check does not depend on draw order.
    ids.sort();
    EXPECT_EQ(ids, QStringLiteral("1 2 3 4 5 6 7 8").split(u' '));
}

TEST_F(ExamRoomBankTest, SavedExamSettingsMakeThePaper)
{
    DAO dao(*m_manager);
    QTemporaryDir documents;
    DBPathModel settings(QStringLiteral("saved"), documents.path());
    settings.saveCurrentDBPath(QStringLiteral("zy"));
    // Asks for 2 single-answer questions and 1 essay, spread over chapters 2 and 3.
    settings.saveTypeSet(
        {{QStringLiteral("1"), QStringLiteral("2")}, {QStringLiteral("12"), QStringLiteral("1")}});
    settings.saveCategorySet(
        {{QStringLiteral("2"), QStringLiteral("1")}, {QStringLiteral("3"), QStringLiteral("1")}});
    const MockPaper::Settings chosen =
        MockPaper::settingsFor(MockPaper::savedSettings(settings), dao);
    EXPECT_TRUE(chosen.saved);
    const QList<QuestionPtr> paper = MockPaper::draw(dao, chosen);
    ASSERT_EQ(paper.size(), 2) << "two single-answer questions; the essay is not marked";
    for (const QuestionPtr& question : paper)
        EXPECT_EQ(question->categoryTypeId, u"1");
}

TEST_F(ExamRoomBankTest, AHandedInPaperIsMarkedStoredInTheBankAndInTheStore)
{
    // Sorted by numeric id, paper[0] is question 1, paper[1] question 2, paper[2] question 3 and
    // paper[6] question 7.
    QList<QuestionPtr> paper = newUsersPaper();
    ASSERT_EQ(paper.size(), 8);
    std::sort(paper.begin(), paper.end(), [](const QuestionPtr& a, const QuestionPtr& b) {
        return a->medicalId.toInt() < b->medicalId.toInt();
    });
    paper[0]->currentAnswer = QStringLiteral("B"); // right
    paper[1]->currentAnswer = QStringLiteral("A"); // wrong
    paper[2]->currentAnswer = QString();           // emptied: unanswered
    paper[6]->currentAnswer = QStringLiteral("C"); // right, in the shared-stem group
    // Question 4 starts with an earlier verdict in the bank. The paper leaves it unanswered, so
    // the checks below show the bank keeps that verdict.
    exec(QStringLiteral("update tQue set userStatus = '2', userAnswer = 'B' where queId = 4"));

    QTemporaryDir documents;
    std::shared_ptr<UserStore> store =
        UserStore::open(documents.filePath(QStringLiteral("s.sqlite")));
    ASSERT_TRUE(store);
    PaperMarking::Sitting sitting;
    sitting.subject = QStringLiteral("zy");
    sitting.handedIn = QDateTime(QDate(2026, 12, 13), QTime(11, 0), Qt::UTC);
    sitting.timeLimit = 600;
    sitting.timeUsed = 412;
    QObject context;
    std::optional<PaperRecord> handed;
    HandInWriter writer(*m_manager);
    // The hand-in finishes asynchronously and reports the record and the store result through the
    // callback.
    PaperMarking::handIn(paper, sitting, writer, store, &context,
                         [&](const PaperRecord& record, const Result<>& stored) {
                             handed = record;
                             EXPECT_TRUE(stored) << stored.message().toStdString();
                         });
    // Polls for up to 500 × 10 ms, five seconds, until the callback has run.
    for (int wait = 0; wait < 500 && !handed; ++wait)
        QTest::qWait(10);
    ASSERT_TRUE(handed);
    EXPECT_GT(handed->id, 0);
    EXPECT_EQ(handed->questions, 8);
    EXPECT_EQ(handed->right, 2);
    EXPECT_EQ(handed->wrong, 1);
    // Questions 3 to 6 and 8 have no answer, so 5 are unanswered; 2 right and 1 wrong make 8.
    EXPECT_EQ(handed->unanswered, 5);
    EXPECT_EQ(handed->score, 2);
    EXPECT_EQ(handed->fullScore, 8);
    // The pass line follows passLine: 8 × 60% = 4.8 rounds up to 5, so a score of 2 fails.
    EXPECT_EQ(handed->passLine, 5);
    EXPECT_FALSE(handed->passed());
    ASSERT_EQ(handed->chapters.size(), 1);
    EXPECT_EQ(handed->chapters.first(),
              (PaperPart{QStringLiteral("2"), QStringLiteral("阴阳"), 8, 2, 1, 5}));
    ASSERT_EQ(handed->types.size(), 2);
    EXPECT_EQ(handed->types.at(0).id, u"1");
    EXPECT_EQ(handed->types.at(0).right, 1);
    EXPECT_EQ(handed->types.at(1).id, u"3");
    EXPECT_EQ(handed->types.at(1).right, 1);
    // The stored paper read back by id equals the record the callback got.
    EXPECT_EQ(store->paper(handed->id), handed);

    EXPECT_EQ(exec(QStringLiteral("select userAnswer from tQue where queId = 1")), u"B");
    EXPECT_EQ(exec(QStringLiteral("select userAnswer from tQue where queId = 2")), u"A");
    EXPECT_NE(exec(QStringLiteral("select userStatus from tQue where queId = 1")),
              exec(QStringLiteral("select userStatus from tQue where queId = 2")));
    // An unanswered question keeps the verdict the bank held.
    EXPECT_EQ(exec(QStringLiteral("select userAnswer from tQue where queId = 4")), u"B");
    EXPECT_EQ(exec(QStringLiteral("select userStatus from tQue where queId = 4")), u"2");

    // The answered questions reach the answer log; the wrong one the review schedule.
    const QList<AnswerRecord> logged = store->answerLog(sitting.subject);
    // Only the three answered questions (1, 2 and 7) are logged, in that order.
    ASSERT_EQ(logged.size(), 3);
    EXPECT_EQ(logged.at(1), (AnswerRecord{sitting.handedIn, sitting.subject, QStringLiteral("2"),
                                          QStringLiteral("A"), AnswerRecord::Verdict::Wrong,
                                          AnswerRecord::Source::Mock}));
    EXPECT_EQ(logged.at(0).verdict, AnswerRecord::Verdict::Right);
    EXPECT_EQ(logged.at(2).questionId, u"7");
    // Only question 2, the wrong one, is due for review on the day after the hand-in's local date.
    EXPECT_EQ(ReviewSchedule::due(*store, sitting.subject,
                                  sitting.handedIn.toLocalTime().date().addDays(1)),
              QStringList{QStringLiteral("2")});
}

// With "只记录作答过的题" chosen a blank question stays unmarked in the bank,
// and still counts as unanswered on the paper.
TEST_F(ExamRoomBankTest, AnsweredOnlyLeavesBlankQuestionsOfAPaperUnmarked)
{
    QList<QuestionPtr> paper = newUsersPaper();
    ASSERT_EQ(paper.size(), 8);
    // The draw is unsorted, so this answers one question with A; no key in this bank is A.
    paper[0]->currentAnswer = QStringLiteral("A");
    PaperMarking::Sitting sitting;
    sitting.subject = QStringLiteral("zy");
    sitting.handedIn = QDateTime(QDate(2026, 12, 13), QTime(11, 0), Qt::UTC);
    sitting.unanswered = DAO::Unanswered::Leave;
    QObject context;
    std::optional<PaperRecord> handed;
    HandInWriter writer(*m_manager);
    // No store is passed here; the hand-in still marks the paper and calls back.
    PaperMarking::handIn(paper, sitting, writer, nullptr, &context,
                         [&](const PaperRecord& record, const Result<>&) { handed = record; });
    ASSERT_TRUE(QTest::qWaitFor([&handed] { return handed.has_value(); }, 10000));
    // One of eight is answered, so seven are unanswered, yet only that one row gains a status.
    EXPECT_EQ(handed->unanswered, 7);
    EXPECT_EQ(exec(QStringLiteral("select count(*) from tQue where userStatus is not null")), u"1");
}

// A hand-in the bank and the store both refuse in part: the report's
// record comes back, with each thing not saved in words.
TEST_F(ExamRoomBankTest, ARefusedHandInSaysWhatWasNotSaved)
{
    QList<QuestionPtr> paper = newUsersPaper();
    ASSERT_FALSE(paper.isEmpty());
    for (const QuestionPtr& question : paper)
        question->currentAnswer = QStringLiteral("A");
    // The trigger aborts the bank update for the first question only, so one answer fails to save.
    exec(QStringLiteral("create trigger refuse before update on tQue when new.queId = '%1' "
                        "begin select raise(abort, 'refused'); end")
             .arg(paper.first()->medicalId));
    QTemporaryDir documents;
    const QString storePath = documents.filePath(QStringLiteral("s.sqlite"));
    std::shared_ptr<UserStore> store = UserStore::open(storePath);
    ASSERT_TRUE(store);
    {
        std::unique_ptr<SqlConnection> db = SqlConnection::open(storePath, {});
        // This trigger makes the store refuse every insert into its paper table.
        ASSERT_TRUE(db && db->executeUpdate(QStringLiteral(
                              "create trigger refuse before insert on paper begin select "
                              "raise(abort, 'refused'); end")));
    }
    PaperMarking::Sitting sitting;
    sitting.subject = QStringLiteral("zy");
    sitting.handedIn = QDateTime(QDate(2026, 12, 13), QTime(11, 0), Qt::UTC);
    QObject context;
    std::optional<std::pair<PaperRecord, Result<>>> handed;
    HandInWriter writer(*m_manager);
    PaperMarking::handIn(
        paper, sitting, writer, store, &context,
        [&](const PaperRecord& record, const Result<>& stored) { handed.emplace(record, stored); });
    ASSERT_TRUE(QTest::qWaitFor([&handed] { return handed.has_value(); }, 10000));
    EXPECT_EQ(handed->first.questions, paper.size()) << "the report is still shown";
    // The paper was refused, so the record has no stored id and stays at 0.
    EXPECT_EQ(handed->first.id, 0);
    // Each failed save adds its own line to the message: first the bank's, then the store's.
    EXPECT_EQ(handed->second.message(),
              QStringLiteral("有1道题的答题结果没有保存\n这次交卷的成绩没有保存"));
    EXPECT_TRUE(store->papers(sitting.subject).isEmpty());
    EXPECT_EQ(store->answerLog(sitting.subject).size(), paper.size())
        << "the answer log is written apart from the paper";
}

} // namespace
