/*
 * Tests the DAO's question loaders and progress writes against small banks built in code.
 * mixedChapter() lays out chapter 2 with groups of types 1, 0, 3 (a shared stem over three
 * questions), 20 and 8. QuestionLoadersTest opens that bank through BankTest::openBank in each
 * layout flavour and uses exec() to set or read tQue rows directly. The tests check which
 * questions each loader returns and which fields it fills. They also check how verdicts,
 * favourites and notes are stored, and what writes report when a trigger refuses a row or the bank
 * cannot be opened. Other cases cover reads from a bank that cannot be read, and how UserStatus
 * reads stored status text.
 */
#include "bank/DAO.h"
#include "bank/UserStatus.h"
#include "tests/support/TestBank.h"

#include <gtest/gtest.h>

#include <functional>
#include <future>

namespace {

// Chapter 2 holds, in group order: a type-1 group, a type-0 group, a shared-stem
// group of three, a type-20 group and a type-8 group. Group ids 8 to 12 put
// numeric order and text order apart.
BankContent mixedChapter()
{
    // Calls chain: group(id, chapter, type[, stem]) and question(id, group, text[, answer]).
    // Question 140 is given a null answer, which the loader must keep null.
    TestBank::Builder bank;
    bank.chapter(1, QStringLiteral("基础"))
        .chapter(2, QStringLiteral("阴阳"), 1)
        .group(8, 2, 1)
        .question(100, 8, QStringLiteral("单选题"), QStringLiteral("B"))
        .group(9, 2, 0)
        .question(110, 9, QStringLiteral("类型0"))
        .group(10, 2, 3, QStringLiteral("共用题干"))
        .question(120, 10, QStringLiteral("问一"))
        .question(121, 10, QStringLiteral("问二"))
        .question(122, 10, QStringLiteral("问三"))
        .group(11, 2, 20)
        .question(130, 11, QStringLiteral("类型20"))
        .group(12, 2, 8)
        .question(140, 12, QStringLiteral("判断题"), QString());
    return bank.content;
}

class QuestionLoadersTest : public BankTest,
                            public ::testing::WithParamInterface<TestBank::Flavour> {
protected:
    // Every test starts from a freshly opened copy of mixedChapter() in the flavour's layout.
    void SetUp() override { openBank(mixedChapter(), GetParam().layout); }
    // Collects medicalId of each question in list order, so whole result lists can be compared at
    // once.
    QStringList ids(const QList<QuestionPtr>& questions)
    {
        QStringList out;
        for (const QuestionPtr& q : questions)
            out.append(q->medicalId);
        return out;
    }
};

TEST_P(QuestionLoadersTest, ChapterLoaderSkipsTypes0And20AndExpandsGroups)
{
    // The chapter loader drops groups of types 0 and 20 (questions 110 and 130) and flattens the
    // shared-stem group into 120, 121 and 122. Order is kept, so the list reads 100, 120, 121,
    // 122, 140.
    const QList<QuestionPtr> questions =
        DAO(*m_manager).getQWithCategoryId(QStringLiteral("2"), PracticeMode::ChapterPractice);
    EXPECT_EQ(ids(questions),
              (QStringList{QStringLiteral("100"), QStringLiteral("120"), QStringLiteral("121"),
                           QStringLiteral("122"), QStringLiteral("140")}));
    const Question& single = *questions[0];
    // categoryTypeId carries the group's type and subCategory its group id, 8 here.
    EXPECT_EQ(single.categoryTypeId, u"1");
    EXPECT_EQ(single.subCategory, u"8");
    EXPECT_EQ(single.questionText, QStringLiteral("单选题"));
    // A single question keeps its text in questionText and leaves subQuestionText null. A
    // shared-stem child carries the stem in questionText and its own text in subQuestionText.
    EXPECT_TRUE(single.subQuestionText.isNull());
    EXPECT_EQ(single.answer, u"B");
    EXPECT_EQ(single.prompt, QStringLiteral("解析100"));
    EXPECT_EQ(single.queTypeName, QStringLiteral("A1型题"));
    EXPECT_EQ(single.answerArray,
              (QStringList{QStringLiteral("A.选项A100"), QStringLiteral("B.选项B100"),
                           QStringLiteral("C.选项C100")}));
    EXPECT_TRUE(single.childQArray.isEmpty());
    // Entries 1 to 3 are the three children of group 10, each with the stem and the type-3 name.
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(questions[i]->questionText, QStringLiteral("共用题干"));
        EXPECT_EQ(questions[i]->categoryTypeId, u"3");
        EXPECT_EQ(questions[i]->queTypeName, QStringLiteral("A3型题"));
    }
    EXPECT_EQ(questions[1]->subQuestionText, QStringLiteral("问一"));
    EXPECT_EQ(questions[3]->subQuestionText, QStringLiteral("问三"));
    EXPECT_TRUE(questions[4]->answer.isNull()) << "absent texts stay absent";
}

TEST_P(QuestionLoadersTest, StoredAnswersComeBackInModes4And7Only)
{
    // Gives 100 a stored answer and a wrong status. It then loads chapter 2 in each of the modes 1
    // to 8.
    exec(
        QStringLiteral("update tQue set userAnswer = 'A,C', userStatus = '1' where queId = '100'"));
    for (int mode = 1; mode <= 8; ++mode) {
        const QList<QuestionPtr> questions =
            DAO(*m_manager)
                .getQWithCategoryId(QStringLiteral("2"), static_cast<PracticeMode>(mode));
        ASSERT_FALSE(questions.isEmpty());
        // Only modes 4 and 7 copy the stored answer into currentAnswer. Question 120 never gets
        // one, since it holds no answer.
        const bool restored = mode == 4 || mode == 7;
        EXPECT_EQ(questions[0]->currentAnswer.has_value(), restored) << mode;
        if (restored) {
            EXPECT_EQ(*questions[0]->currentAnswer, u"A,C");
        }
        EXPECT_FALSE(questions[1]->currentAnswer.has_value()) << "never answered";
    }
}

TEST_P(QuestionLoadersTest, ListLoadersFillTheirFields)
{
    // Favourites are 121 and 140. Wrong verdicts (status 1) are 100 and 122, while 120 is right.
    // 120 holds a real note and 100 an empty one.
    exec(QStringLiteral("update tQue set userFav = '1' where queId in ('121', '140')"));
    exec(QStringLiteral("update tQue set userStatus = '1' where queId in ('100', '122')"));
    exec(QStringLiteral("update tQue set userStatus = '2' where queId = '120'"));
    exec(QStringLiteral("update tQue set userNote = '记住' where queId = '120'"));
    exec(QStringLiteral("update tQue set userNote = '' where queId = '100'"));

    const QList<QuestionPtr> favourites =
        DAO(*m_manager).getCollectQWithCategoryId(QStringLiteral("2"));
    // The favourite list keeps a shared-stem child's stem, own text, type, options and answer, but
    // leaves noteStr null. 121 was given no answer, so its "A" is whatever the builder stores by
    // default.
    ASSERT_EQ(ids(favourites), (QStringList{QStringLiteral("121"), QStringLiteral("140")}));
    const Question& shared = *favourites[0];
    EXPECT_TRUE(shared.isCollect);
    EXPECT_EQ(shared.questionText, QStringLiteral("共用题干"));
    EXPECT_EQ(shared.subQuestionText, QStringLiteral("问二"));
    EXPECT_EQ(shared.categoryTypeId, u"3");
    EXPECT_EQ(shared.queTypeName, QStringLiteral("A3型题"));
    EXPECT_EQ(shared.answerArray.size(), 3);
    EXPECT_EQ(shared.answer, u"A");
    EXPECT_TRUE(shared.noteStr.isNull());

    // Only status 1 rows are listed as wrong. For a single question, this list puts the question's
    // text in subQuestionText.
    const QList<QuestionPtr> wrong = DAO(*m_manager).getErrorQuestion(QStringLiteral("2"));
    EXPECT_EQ(ids(wrong), (QStringList{QStringLiteral("100"), QStringLiteral("122")}));
    EXPECT_FALSE(wrong[0]->isCollect);
    EXPECT_EQ(wrong[0]->subQuestionText, QStringLiteral("单选题"));
    EXPECT_EQ(wrong[0]->queTypeName, QStringLiteral("A1型题"));

    // The note list skips the empty note on 100 and fills only the note and the stem, not the
    // answer, prompt, options or type name.
    const QList<QuestionPtr> notes = DAO(*m_manager).getNote(QStringLiteral("2"));
    ASSERT_EQ(ids(notes), QStringList{QStringLiteral("120")}) << "an empty note is no note";
    EXPECT_EQ(notes[0]->noteStr, QStringLiteral("记住"));
    EXPECT_TRUE(notes[0]->answer.isNull());
    EXPECT_TRUE(notes[0]->prompt.isNull());
    EXPECT_TRUE(notes[0]->answerArray.isEmpty());
    EXPECT_TRUE(notes[0]->queTypeName.isNull());
    EXPECT_EQ(notes[0]->questionText, QStringLiteral("共用题干"));

    // Chapter 1 holds no questions, so its favourite list is empty.
    EXPECT_TRUE(DAO(*m_manager).getCollectQWithCategoryId(QStringLiteral("1")).isEmpty());
}

class RandomLoaderTest : public BankTest {};

TEST_F(RandomLoaderTest, DrawsAtMostTwentyAndNeverAnOrphan)
{
    // Thirty questions share group 1, and question 99 points at a group 77 that does not exist.
    TestBank::Builder bank;
    bank.chapter(1, QStringLiteral("章"));
    bank.group(1, 1, 1);
    for (int id = 1; id <= 30; ++id)
        bank.question(id, 1, QStringLiteral("题%1").arg(id));
    bank.question(99, 77, QStringLiteral("孤题")); // its group does not exist
    openBank(bank.content);
    // Ten draws, each holding 19 or 20 questions, none of them the orphan 99, and each with its
    // type name and three options.
    for (int round = 0; round < 10; ++round) {
        const QList<QuestionPtr> drawn = DAO(*m_manager).randomQuestion();
        EXPECT_LE(drawn.size(), 20);
        EXPECT_GE(drawn.size(), 19);
        for (const QuestionPtr& q : drawn) {
            EXPECT_NE(q->medicalId, u"99");
            EXPECT_EQ(q->queTypeName, QStringLiteral("A1型题"));
            EXPECT_EQ(q->answerArray.size(), 3);
        }
    }
}

TEST_P(QuestionLoadersTest, MarkingStoresVerdictAnswerAndFavouriteFlag)
{
    DAO dao(*m_manager);
    // The flattened list puts 100 first and 120 second.
    QList<QuestionPtr> questions =
        dao.getQWithCategoryId(QStringLiteral("2"), PracticeMode::ChapterPractice);
    questions[0]->currentAnswer = QStringLiteral("B");
    questions[0]->isCollect = true;
    // A right verdict stores status 2 with the current answer and the favourite flag, as "2|B|1".
    dao.resultUpdateQ(questions[0], true);
    EXPECT_EQ(exec(QStringLiteral("select userStatus || '|' || userAnswer || '|' || userFav from "
                                  "tQue where queId = '100'")),
              QStringLiteral("2|B|1"));
    // 120 has no currentAnswer and is not collected. A wrong verdict stores status 1, a NULL
    // answer and favourite 0.
    dao.resultUpdateQ(questions[1], false);
    EXPECT_EQ(exec(QStringLiteral("select userStatus from tQue where queId = '120'")), u"1");
    EXPECT_EQ(exec(QStringLiteral("select userAnswer is null from tQue where queId = '120'")),
              u"1");
    EXPECT_EQ(exec(QStringLiteral("select userFav from tQue where queId = '120'")), u"0");
}

// What a bank holds before a verdict is stored, the verdict the engine
// reached, and what the row must hold afterwards.
struct StoredVerdictCase {
    const char* name;
    const char* storedStatus; // nullptr: never answered
    const char* storedAnswer;
    // nullopt means no answer was given, and an empty string means the ticks were taken back.
    std::optional<QString> answer;
    bool right;
    const char* expected;       // userStatus|userAnswer afterwards
    const char* expectedIfLeft; // the same when unanswered questions are left alone
};

TEST_P(QuestionLoadersTest, AVerdictWithoutAnAnswerNeverReplacesARecordedOne)
{
    // The stored answer survives any verdict that has no answer or an empty one. A never-answered
    // or status 0 row becomes 1 under Mark but stays as it was under Leave. A new answer replaces
    // status and answer together.
    const StoredVerdictCase cases[] = {
        {"glance at a right answer", "2", "B", std::nullopt, false, "2|B", "2|B"},
        {"glance at a wrong answer", "1", "C", std::nullopt, false, "1|C", "1|C"},
        {"ticks taken back", "2", "B", QStringLiteral(""), false, "2|B", "2|B"},
        {"never answered", nullptr, nullptr, std::nullopt, false, "1|<null>", "<null>|<null>"},
        {"not done yet", "0", nullptr, std::nullopt, false, "1|<null>", "0|<null>"},
        {"a new answer", "2", "B", QStringLiteral("A"), false, "1|A", "1|A"},
        {"a first answer", nullptr, nullptr, QStringLiteral("B"), true, "2|B", "2|B"},
    };
    // Every case runs four times: Mark or Leave, through storeVerdicts or markAndRefresh.
    for (const auto unanswered : {DAO::Unanswered::Mark, DAO::Unanswered::Leave})
        for (const bool refresh : {false, true}) {
            for (const StoredVerdictCase& c : cases) {
                const bool left = unanswered == DAO::Unanswered::Leave;
                SCOPED_TRACE(std::string(c.name) + (refresh ? " (page turn)" : " (stored)") +
                             (left ? " (answers only)" : ""));
                // Publishers' banks hold the status as a number or as text.
                exec(QStringLiteral(
                         "update tQue set userFav = '1', userNote = '笔记', userStatus = %1, "
                         "userAnswer = %2 where queId = '100'")
                         .arg(c.storedStatus ? QString::fromLatin1(c.storedStatus)
                                             : QStringLiteral("null"),
                              c.storedAnswer
                                  ? QStringLiteral("'%1'").arg(QLatin1String(c.storedAnswer))
                                  : QStringLiteral("null")));
                auto question = std::make_shared<Question>();
                question->medicalId = QStringLiteral("100");
                question->currentAnswer = c.answer;
                if (refresh) {
                    // markAndRefresh also reloads the favourite and note into the question object.
                    DAO(*m_manager).markAndRefresh(question, c.right, unanswered);
                    EXPECT_TRUE(question->isCollect);
                    EXPECT_EQ(question->noteStr, QStringLiteral("笔记"));
                } else {
                    EXPECT_TRUE(DAO(*m_manager)
                                    .storeVerdicts(
                                        {{question->medicalId, question->currentAnswer, c.right}},
                                        unanswered));
                }
                // The cast turns a numeric status into text, and ifnull shows NULL as <null>, so
                // "never answered" compares as "<null>|<null>".
                EXPECT_EQ(
                    exec(QStringLiteral("select ifnull(cast(userStatus as text), '<null>') || "
                                        "'|' || ifnull(userAnswer, '<null>') from tQue where "
                                        "queId = '100'")),
                    QLatin1String(left ? c.expectedIfLeft : c.expected));
                EXPECT_EQ(exec(QStringLiteral("select userFav from tQue where queId = '100'")),
                          u"1")
                    << "marking keeps the favourite flag the bank holds";
            }
        }
}

TEST_P(QuestionLoadersTest, APaperKeepsTheRowsThatCanBeWritten)
{
    const QList<DAO::Verdict> paper = {{QStringLiteral("100"), QStringLiteral("B"), true},
                                       {QStringLiteral("120"), std::nullopt, false},
                                       {QStringLiteral("121"), QStringLiteral("A"), false}};
    // A row the bank refuses changes nothing; the rest of the paper is stored,
    // and the result says that one question's verdict was not.
    exec(QStringLiteral("create trigger refuse before update on tQue when new.queId = '120' "
                        "begin select raise(abort, 'refused'); end"));
    const Result<> stored = DAO(*m_manager).storeVerdicts(paper);
    EXPECT_FALSE(stored);
    EXPECT_EQ(stored.message(), QStringLiteral("有1道题的答题结果没有保存"));
    // Each row reads as status then answer, with NULL shown as 0 and -. So "2B 0- 1A" means 100
    // was stored right, 120 is untouched and 121 was stored wrong.
    EXPECT_EQ(exec(QStringLiteral("select group_concat(ifnull(cast(userStatus as text), '0') || "
                                  "ifnull(userAnswer, '-'), ' ') from (select * from tQue where "
                                  "queId in ('100', '120', '121') order by queId)")),
              QStringLiteral("2B 0- 1A"));
}

// Each write of the user's progress, against a bank whose trigger refuses
// one of the group's two rows: nothing of the write stays, the records keep
// what they held, and the result says in words what was not saved.
struct RefusedWriteCase {
    const char* name;
    // Sets the group's fields as needed, writes them, and returns the DAO's result.
    std::function<Result<>(DAO&, const QuestionPtr&)> write;
    QString message;
};

TEST_P(QuestionLoadersTest, ARefusedWriteIsReportedAndLeavesNothingHalfDone)
{
    // Rows 120 and 121 form the group used by each case, and only 121 is refused.
    exec(QStringLiteral("create trigger refuse before update on tQue when new.queId = '121' "
                        "begin select raise(abort, 'refused'); end"));
    const RefusedWriteCase cases[] = {
        {"favourite",
         [](DAO& dao, const QuestionPtr& group) {
             group->isCollect = true;
             return dao.collect(group);
         },
         QStringLiteral("收藏没有保存，请稍后再试")},
        {"note",
         [](DAO& dao, const QuestionPtr& group) {
             group->noteStr = QStringLiteral("组笔记");
             return dao.note(group);
         },
         QStringLiteral("笔记没有保存，请稍后再试")},
        {"marking",
         [](DAO& dao, const QuestionPtr& group) { return dao.resultUpdateQ(group, true); },
         QStringLiteral("题库无法写入，答题结果没有保存")},
        {"verdicts",
         [](DAO& dao, const QuestionPtr& group) {
             return dao.storeVerdicts(
                 {{group->childQArray[0]->medicalId, QStringLiteral("A"), true},
                  {group->childQArray[1]->medicalId, QStringLiteral("B"), true}});
         },
         QStringLiteral("有1道题的答题结果没有保存")},
    };
    for (const RefusedWriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto group = std::make_shared<Question>();
        for (const char* id : {"120", "121"}) {
            auto child = std::make_shared<Question>();
            child->medicalId = QString::fromLatin1(id);
            group->childQArray.append(child);
        }
        DAO dao(*m_manager);
        // Each write fails with its own message, whether it is a favourite, a note, marking
        // through resultUpdateQ, or verdicts.
        const Result<> stored = c.write(dao, group);
        EXPECT_FALSE(stored);
        EXPECT_EQ(stored.message(), c.message);
        // Even 120, whose row accepts updates, is left unchanged in memory after the failed write.
        EXPECT_FALSE(group->childQArray[0]->isCollect);
        EXPECT_TRUE(group->childQArray[0]->noteStr.isNull());
        // 121's row holds no favourite, no note and no status after any case.
        EXPECT_EQ(exec(QStringLiteral("select count(*) from tQue where queId = '121' and "
                                      "(userFav = '1' or length(userNote) > 0 or userStatus "
                                      "is not null)")),
                  u"0");
    }
    // A verdict written where the bank takes it is kept (the paper case);
    // favourites and notes are all or none, so neither child has one.
    EXPECT_EQ(exec(QStringLiteral("select count(*) from tQue where userFav = '1' or "
                                  "length(userNote) > 0")),
              u"0");
}

TEST_P(QuestionLoadersTest, AVerdictRefusedOnThePageTurnComesBackToTheCaller)
{
    exec(QStringLiteral("create trigger refuse before update on tQue when new.queId = '100' "
                        "begin select raise(abort, 'refused'); end"));
    auto question = std::make_shared<Question>();
    question->medicalId = QStringLiteral("100");
    question->currentAnswer = QStringLiteral("B");
    // The callback runs later. The promise carries its result to the test thread, and get() waits
    // for it.
    std::promise<Result<>> later;
    const Result<> queued =
        DAO(*m_manager)
            .markAndRefresh(question, true, DAO::Unanswered::Mark,
                            [&later](const Result<>& stored) { later.set_value(stored); });
    // With a callback, markAndRefresh reports only that the write was queued; the refusal arrives
    // through the callback.
    EXPECT_TRUE(queued) << "queued on the writer thread";
    const Result<> stored = later.get_future().get();
    EXPECT_FALSE(stored);
    EXPECT_EQ(stored.message(), QStringLiteral("有1道题的答题结果没有保存"));
    // The trigger kept status NULL on 100.
    EXPECT_EQ(exec(QStringLiteral("select userStatus is null from tQue where queId = '100'")),
              u"1");
}

TEST_P(QuestionLoadersTest, WritesToABankThatCannotBeOpenedSaySo)
{
    // The bank path lies in a directory that does not exist, so opening fails with
    // cannotOpenMessage.
    DatabaseManager missing([path = m_dir.filePath(QStringLiteral("no/such.db"))] { return path; },
                            TestBank::passphrase());
    EXPECT_EQ(missing.openDataBase().message(), DatabaseManager::cannotOpenMessage());
    DAO dao(missing);
    auto question = std::make_shared<Question>();
    question->medicalId = QStringLiteral("100");
    // Unfavouriting and favouriting report different messages, chosen by isCollect. storeVerdicts
    // and markAndRefresh share one message.
    EXPECT_EQ(dao.collect(question).message(), QStringLiteral("取消收藏没有保存，请稍后再试"));
    question->isCollect = true;
    EXPECT_EQ(dao.collect(question).message(), QStringLiteral("收藏没有保存，请稍后再试"));
    EXPECT_EQ(dao.note(question).message(), QStringLiteral("笔记没有保存，请稍后再试"));
    EXPECT_EQ(dao.storeVerdicts({{QStringLiteral("100"), QStringLiteral("A"), true}}).message(),
              QStringLiteral("题库无法写入，答题结果没有保存"));
    EXPECT_EQ(dao.markAndRefresh(question, true).message(),
              QStringLiteral("题库无法写入，答题结果没有保存"));
    EXPECT_EQ(dao.openBank().message(), DatabaseManager::cannotOpenMessage());
}

TEST_P(QuestionLoadersTest, WritesOnAGroupRecordReachEveryChild)
{
    DAO dao(*m_manager);
    auto group = std::make_shared<Question>();
    for (const char* id : {"120", "121"}) {
        auto child = std::make_shared<Question>();
        child->medicalId = QString::fromLatin1(id);
        group->childQArray.append(child);
    }
    group->isCollect = true;
    group->noteStr = QStringLiteral("组笔记");
    // collect and note on a group record write to both children's rows, and to the child objects
    // too.
    dao.collect(group);
    dao.note(group);
    EXPECT_TRUE(group->childQArray[1]->isCollect);
    EXPECT_EQ(exec(QStringLiteral(
                  "select count(*) from tQue where userFav = '1' and userNote = '组笔记'")),
              u"2");

    // getHistoryInfo reads the stored note back into each child.
    dao.getHistoryInfo(group);
    EXPECT_EQ(group->childQArray[0]->noteStr, QStringLiteral("组笔记"));

    auto single = std::make_shared<Question>();
    single->medicalId = QStringLiteral("100");
    // A single question with no stored note gets an empty, non-null noteStr and isCollect false.
    dao.getHistoryInfo(single);
    EXPECT_FALSE(single->noteStr.isNull()) << "no note refreshes to the empty text";
    EXPECT_TRUE(single->noteStr.isEmpty());
    EXPECT_FALSE(single->isCollect);
}

TEST_P(QuestionLoadersTest, AnUnreadableBankGivesEmptyLists)
{
    // The wrong passphrase still opens, so the failure shows up only when reading.
    DatabaseManager wrongKey([path = m_path] { return path; }, QByteArrayLiteral("wrong"));
    ASSERT_TRUE(wrongKey.openDataBase());
    DAO dao(wrongKey);
    EXPECT_TRUE(
        dao.getQWithCategoryId(QStringLiteral("2"), PracticeMode::ChapterPractice).isEmpty());
    EXPECT_TRUE(dao.getErrorQuestion(QStringLiteral("2")).isEmpty());
    EXPECT_TRUE(dao.randomQuestion().isEmpty());
    // Each loader returns an empty list when the bank cannot be read.
    EXPECT_TRUE(dao.getCategoryWithID(QStringLiteral("0")).isEmpty());
    auto chapter = std::make_shared<CategoryDTO>();
    chapter->categoryId = QStringLiteral("2");
    // getNumber leaves both counts unset, and getRecord sets ydNumber to 0.
    dao.getNumber({chapter}, PracticeMode::LearningRecord);
    EXPECT_FALSE(chapter->qAmount.has_value());
    EXPECT_FALSE(chapter->currentAmount.has_value());
    dao.getRecord({chapter});
    EXPECT_EQ(chapter->ydNumber, 0);
}

TEST(UserStatusTest, StoredTextOrNumberReadsAsItsState)
{
    const struct {
        QString stored;
        AnswerCardState state;
    } rows[] = {
        {QStringLiteral("1"), AnswerCardState::Wrong},
        {QStringLiteral("2"), AnswerCardState::Right},
        {QStringLiteral("2.0"), AnswerCardState::Right},
        {QStringLiteral(" 1"), AnswerCardState::Wrong},
        {QStringLiteral("0"), AnswerCardState::NotDone},
        {QString(), AnswerCardState::NotDone},
        {QStringLiteral("3"), AnswerCardState::NotDone},
        {QStringLiteral("x"), AnswerCardState::NotDone},
    };
    // stateOf reads the text as a number: 1 is Wrong and 2 (also "2.0") is Right, and a leading
    // space is accepted. 0, null, 3 and non-numeric text all read as NotDone.
    for (const auto& row : rows)
        EXPECT_EQ(UserStatus::stateOf(row.stored), row.state) << row.stored.toStdString();
    // textFor(bool) gives text that stateOf reads back as the same verdict.
    EXPECT_EQ(UserStatus::stateOf(UserStatus::textFor(true)), AnswerCardState::Right);
    EXPECT_EQ(UserStatus::stateOf(UserStatus::textFor(false)), AnswerCardState::Wrong);
}

// Runs every QuestionLoadersTest case once per bank flavour.
INSTANTIATE_TEST_SUITE_P(Flavours, QuestionLoadersTest, ::testing::ValuesIn(TestBank::flavours()),
                         TestBank::flavourName);

} // namespace
