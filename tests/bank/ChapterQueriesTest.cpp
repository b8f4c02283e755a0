/*
 * Runs the chapter, count, answer-card, guide and search queries of DAO and CategoryModel against
 * one counted bank on every bank flavour. A second fixture fills one chapter with 300 questions to
 * test keyword search and its paging. Each test reads a BankTest bank opened in SetUp through
 * m_manager, after flags have been written as text with exec.
 */
#include "bank/CategoryModel.h"
#include "bank/DAO.h"
#include "bank/DatabaseQueue.h"
#include "bank/SqlConnection.h"
#include "tests/support/TestBank.h"

#include <gtest/gtest.h>

namespace {

// Chapter 2: ten questions, 3 wrong, 4 right, 2 favourites, 1 note, orders
// 1 to 10 backwards. Chapter 3: a sub-chapter of 2 with two questions of its
// own. Chapter 5: top level, its ord puts it before chapter 1. Chapter 9:
// faid 10000. Orders of different lengths (9 and 12, 1 and 10) tell numeric
// order from text order.
BankContent countedBank()
{
    TestBank::Builder bank;
    // Chapter 5 has ord 1 and chapter 1 ord 2 at the top level. Under chapter 1, chapter 4 has ord
    // 9 and chapter 2 ord 12, so numeric order puts 4 first where text order would put "12" first.
    // Chapter 9 hangs under 10000.
    bank.chapter(1, QStringLiteral("基础理论"), 0, 2)
        .chapter(5, QStringLiteral("Diagnosis 诊断"), 0, 1)
        .chapter(2, QStringLiteral("阴阳学说"), 1, 12)
        .chapter(4, QStringLiteral("五行学说"), 1, 9)
        .chapter(3, QStringLiteral("阴阳互根"), 2, 1)
        .chapter(9, QStringLiteral("阴阳隐藏"), 10000, 1)
        .group(20, 2, 1)
        .group(21, 2, 3, QStringLiteral("共用题干"));
    // Questions 200–206 go to group 20 and 207–209 to the shared-stem group 21. Their ords are 10
    // down to 1, so 209 comes first.
    for (int i = 0; i < 10; ++i)
        bank.question(200 + i, i < 7 ? 20 : 21, QStringLiteral("题%1").arg(i), QStringLiteral("A"),
                      10 - i);
    bank.group(30, 3, 1)
        .question(300, 30, QStringLiteral("子章题一"))
        .question(301, 30, QStringLiteral("子章题二"));
    // Two entries share the title 简介; the later one, 新, is the one expected to remain.
    bank.guide(QStringLiteral("简介"), QStringLiteral("旧"))
        .guide(QStringLiteral("时间"), QStringLiteral("六月"))
        .guide(QStringLiteral("简介"), QStringLiteral("新"));
    return bank.content;
}

// Every query on every flavour of bank. Flags are written as text, as a
// publisher's bank holds them (INTEGER columns turn them into numbers).
class ChapterQueriesTest : public BankTest,
                           public ::testing::WithParamInterface<TestBank::Flavour> {
protected:
    void SetUp() override
    {
        openBank(countedBank(), GetParam().layout);
        // All ten chapter-2 questions are first reset to text flags. Status '1' then marks three
        // wrong answers and '2' four right ones, with favourites on 205 and 209 and a note on 206.
        exec(QStringLiteral("update tQue set userStatus = '0', userFav = '0', userNote = '' "
                            "where cast(queId as integer) between 200 and 209"));
        exec(QStringLiteral(
            "update tQue set userStatus = '1' where queId in ('200', '201', '207')"));
        exec(QStringLiteral(
            "update tQue set userStatus = '2' where queId in ('202', '203', '204', '208')"));
        exec(QStringLiteral("update tQue set userFav = '1' where queId in ('205', '209')"));
        exec(QStringLiteral("update tQue set userNote = 'n' where queId = '206'"));
    }
    // DTOs holding only an id, the one field the count methods need from them.
    QList<CategoryDTOPtr> chapters(std::initializer_list<const char*> ids)
    {
        QList<CategoryDTOPtr> out;
        for (const char* id : ids) {
            auto chapter = std::make_shared<CategoryDTO>();
            chapter->categoryId = QString::fromLatin1(id);
            out.append(chapter);
        }
        return out;
    }
};

TEST_P(ChapterQueriesTest, ChapterTreeInOrdOrder)
{
    CategoryModel tree(*m_manager);
    const QList<CategoryDTOPtr> top = tree.firstCategory();
    // Chapter 9 is not at the top level, since its parent is 10000.
    ASSERT_EQ(top.size(), 2);
    EXPECT_EQ(top[0]->categoryId, u"5");
    EXPECT_EQ(top[1]->categoryName, QStringLiteral("基础理论"));
    const QList<CategoryDTOPtr> children = tree.getChild(QStringLiteral("1"));
    ASSERT_EQ(children.size(), 2);
    EXPECT_EQ(children[0]->categoryId, u"4");
    EXPECT_EQ(children[1]->categoryId, u"2");
    EXPECT_TRUE(tree.getChild(QStringLiteral("4")).isEmpty()) << "a leaf";
}

TEST_P(ChapterQueriesTest, CountsOfTheChapterItselfOnly)
{
    DAO dao(*m_manager);
    const QList<CategoryDTOPtr> list = chapters({"2", "3", "4"});
    dao.getNumber(list, PracticeMode::LearningRecord);
    // Done is 7: the three wrong questions plus the four right ones. Chapter 3's questions have
    // NULL status and count as not done.
    EXPECT_EQ(list[0]->qAmount, 10);
    EXPECT_EQ(list[0]->currentAmount, 7);
    EXPECT_EQ(list[1]->qAmount, 2) << "a sub-chapter counts its own questions";
    EXPECT_EQ(list[1]->currentAmount, 0) << "NULL status is not done";
    EXPECT_EQ(list[2]->qAmount, 0);

    const QList<CategoryDTOPtr> plain = chapters({"2"});
    // Chapter practice fills the total only and leaves currentAmount empty.
    dao.getNumber(plain, PracticeMode::ChapterPractice);
    EXPECT_EQ(plain[0]->qAmount, 10);
    EXPECT_FALSE(plain[0]->currentAmount.has_value());

    dao.getRecord(list);
    EXPECT_EQ(list[0]->ydNumber, 7);
    EXPECT_EQ(list[0]->cdNumber, 3);

    // Each count method runs on a fresh list, so no earlier run's qAmount is carried over.
    const struct {
        void (DAO::*count)(const QList<CategoryDTOPtr>&);
        int expected;
    } rows[] = {{&DAO::errorNumber, 3}, {&DAO::collectNumber, 2}, {&DAO::noteNumber, 1}};
    for (const auto& row : rows) {
        const QList<CategoryDTOPtr> one = chapters({"2"});
        (dao.*row.count)(one);
        EXPECT_EQ(one[0]->qAmount, row.expected);
    }
}

TEST_P(ChapterQueriesTest, AnswerCardMarksStatesInOrdOrderAndNumbersGroups)
{
    const QList<QuestionPtr> card = DAO(*m_manager).getCategoryTip(QStringLiteral("2"));
    ASSERT_EQ(card.size(), 10);
    // ord runs backwards from 209 to 200.
    EXPECT_EQ(card[0]->medicalId, u"209");
    EXPECT_EQ(card[9]->medicalId, u"200");
    EXPECT_EQ(card[9]->iStatus, AnswerCardState::Wrong);
    EXPECT_EQ(card[6]->medicalId, u"203");
    EXPECT_EQ(card[6]->iStatus, AnswerCardState::Right);
    EXPECT_EQ(card[4]->iStatus, AnswerCardState::NotDone) << "205 untouched";
    // 209, 208, 207 share the stem: one display group.
    EXPECT_EQ(card[0]->bigIndex, 1);
    EXPECT_EQ(card[2]->bigIndex, 1);
    EXPECT_EQ(card[2]->smallIndex, 3);
    EXPECT_EQ(card[3]->bigIndex, 2);
    EXPECT_EQ(card[0]->queTypeName, QStringLiteral("A3型题"));
    EXPECT_EQ(card[0]->answerArray.size(), 3);
}

// A status stored as a number (1) or as a real's text ("2.0") reads as the
// same verdict in the counts, the wrong-question list and the answer card.
TEST_P(ChapterQueriesTest, StatusesAsNumbersAgreeEverywhere)
{
    exec(QStringLiteral("update tQue set userStatus = 1 where queId = '205'"));
    exec(QStringLiteral("update tQue set userStatus = 2.0 where queId = '206'"));
    DAO dao(*m_manager);
    const QList<CategoryDTOPtr> list = chapters({"2"});
    dao.getRecord(list);
    // 205 becomes wrong as the number 1 and 206 right as 2.0, so done goes from 7 to 9 and wrong
    // from 3 to 4.
    EXPECT_EQ(list[0]->ydNumber, 9);
    EXPECT_EQ(list[0]->cdNumber, 4);
    dao.getNumber(list, PracticeMode::LearningRecord);
    EXPECT_EQ(list[0]->currentAmount, 9);
    dao.errorNumber(list);
    EXPECT_EQ(list[0]->qAmount, 4);
    QStringList wrong;
    for (const QuestionPtr& question : dao.getErrorQuestion(QStringLiteral("2")))
        wrong.append(question->medicalId);
    wrong.sort();
    EXPECT_EQ(wrong, (QStringList{QStringLiteral("200"), QStringLiteral("201"),
                                  QStringLiteral("205"), QStringLiteral("207")}));
    QHash<QString, AnswerCardState> card;
    for (const QuestionPtr& question : dao.getCategoryTip(QStringLiteral("2")))
        card.insert(question->medicalId, question->iStatus);
    EXPECT_EQ(card.value(QStringLiteral("205")), AnswerCardState::Wrong);
    EXPECT_EQ(card.value(QStringLiteral("206")), AnswerCardState::Right);
}

TEST_P(ChapterQueriesTest, SettingsLists)
{
    const QList<CategoryTypePtr> types = DAO(*m_manager).categoryType();
    ASSERT_EQ(types.size(), 2) << "only types that occur";
    EXPECT_EQ(types[0]->typeId, u"1");
    EXPECT_EQ(types[1]->typeName, QStringLiteral("A3型题"));
    EXPECT_EQ(types[1]->number, u"0");

    QMap<QString, int> amounts;
    for (const CategoryDTOPtr& chapter : DAO(*m_manager).getAllCategory())
        amounts.insert(chapter->categoryId, chapter->qAmount.value_or(-1));
    // Only chapters holding questions appear: chapter 2 with 10 and sub-chapter 3 with 2.
    EXPECT_EQ(amounts, (QMap<QString, int>{{QStringLiteral("2"), 10}, {QStringLiteral("3"), 2}}));
}

TEST_P(ChapterQueriesTest, GuideKeepsOneEntryPerTitle)
{
    const QList<GuideSection> guide = DAO(*m_manager).getGuideArr();
    ASSERT_EQ(guide.size(), 2);
    EXPECT_EQ(guide[0].title, QStringLiteral("简介"));
    EXPECT_EQ(guide[0].content, QStringLiteral("新"));
}

TEST_P(ChapterQueriesTest, ChapterSearchLeavesOutHiddenChapters)
{
    QStringList found;
    // %阴阳% matches chapters 2, 3 and 9, but chapter 9 sits under 10000 and is left out.
    for (const CategoryDTOPtr& chapter : DAO(*m_manager).getTotalCategory(QStringLiteral("%阴阳%")))
        found.append(chapter->categoryId);
    EXPECT_EQ(found, (QStringList{QStringLiteral("2"), QStringLiteral("3")}));
    // The pattern is in lower case while the name begins with "Diagnosis".
    EXPECT_EQ(DAO(*m_manager).getTotalCategory(QStringLiteral("%diagnosis%")).size(), 1)
        << "ASCII ignores case";
}

// A question by id joins its group by the group's id: on a publisher's bank
// without indexes, the indexes added at first open serve both sides.
TEST_P(ChapterQueriesTest, QuestionByIdUsesIndexes)
{
    QStringList plan;
    m_manager->databaseQueue()->runWithConnection([&](SqlConnection& db) {
        std::optional<ResultSet> rows = db.executeQuery(
            QStringLiteral("explain query plan select a.*,b.* from tQue a,tCateList b where "
                           "a.cateListId = b.cateListId and a.queId = ? "),
            {QStringLiteral("207")});
        while (rows && rows->next())
            plan.append(rows->stringForColumn(QStringLiteral("detail")));
    });
    // Both tables are reached by SEARCH on an index. No step scans a table or builds an automatic
    // index.
    ASSERT_EQ(plan.size(), 2);
    for (const QString& step : plan) {
        EXPECT_TRUE(step.startsWith(u"SEARCH")) << step.toStdString();
        EXPECT_FALSE(step.contains(u"AUTOMATIC")) << step.toStdString();
    }

    // Id 999 matches nothing and is dropped, while the others keep the order they were asked in.
    const QList<QuestionPtr> questions =
        DAO(*m_manager)
            .getQuestionBySearchResult(
                {QStringLiteral("301"), QStringLiteral("999"), QStringLiteral("207")});
    ASSERT_EQ(questions.size(), 2);
    EXPECT_EQ(questions[0]->medicalId, u"301");
    EXPECT_EQ(questions[0]->subQuestionText, QStringLiteral("子章题二"));
    EXPECT_EQ(questions[1]->medicalId, u"207");
    EXPECT_EQ(questions[1]->subQuestionText, QStringLiteral("题7"));
    // For a question in a shared-stem group, questionText holds the group's stem, subQuestionText
    // the question's own text and subCategory the group id.
    EXPECT_EQ(questions[1]->questionText, QStringLiteral("共用题干"));
    EXPECT_EQ(questions[1]->subCategory, u"21");
}

INSTANTIATE_TEST_SUITE_P(Flavours, ChapterQueriesTest, ::testing::ValuesIn(TestBank::flavours()),
                         TestBank::flavourName);

class QuestionSearchTest : public BankTest {
protected:
    void SetUp() override
    {
        TestBank::Builder bank;
        bank.chapter(1, QStringLiteral("章")).group(1, 1, 1);
        // 300 questions; every second one from 20 on holds the word: 140 matches.
        for (int id = 1; id <= 300; ++id)
            bank.question(id, 1,
                          id >= 20 && id % 2 == 0 ? QStringLiteral("关于Yin的题%1").arg(id)
                                                  : QStringLiteral("普通题%1").arg(id));
        openBank(bank.content);
    }
};

TEST_F(QuestionSearchTest, FirstFiftyMatchesInTableOrder)
{
    const QStringList ids = DAO(*m_manager).getQuestionBy(0, QStringLiteral("Yin"));
    ASSERT_EQ(ids.size(), 50);
    // Fifty matches from 20 in steps of two end at 20 + 2·49 = 118.
    EXPECT_EQ(ids.first(), u"20");
    EXPECT_EQ(ids.last(), u"118");
}

TEST_F(QuestionSearchTest, KeywordRules)
{
    DAO dao(*m_manager);
    EXPECT_TRUE(dao.getQuestionBy(0, QStringLiteral("yin")).isEmpty()) << "case-sensitive";
    EXPECT_TRUE(dao.getQuestionBy(0, QString()).isEmpty());
    EXPECT_TRUE(dao.getQuestionBy(0, QStringLiteral("没有的词")).isEmpty());
    // "题7" occurs in question 7 and in questions 70–79, whether or not they hold "Yin".
    EXPECT_EQ(dao.getQuestionBy(0, QStringLiteral("题7")).size(), 11) << "7, 70-79";
    const QStringList fromPage1 = dao.getQuestionBy(1, QStringLiteral("Yin"));
    ASSERT_FALSE(fromPage1.isEmpty());
    // Row 201 is odd, so the first match is 202, and 202 to 300 in steps of two is exactly fifty.
    EXPECT_EQ(fromPage1.first(), u"202") << "page 1 starts at row 201";
    EXPECT_EQ(fromPage1.size(), 50);
}

TEST_F(QuestionSearchTest, ResultsComeBackAsQuestions)
{
    const QList<QuestionPtr> questions =
        DAO(*m_manager)
            .getQuestionBySearchResult(
                {QStringLiteral("22"), QStringLiteral("999"), QStringLiteral("20")});
    ASSERT_EQ(questions.size(), 2);
    EXPECT_EQ(questions[0]->medicalId, u"22");
    EXPECT_EQ(questions[0]->subQuestionText, QStringLiteral("关于Yin的题22"));
    // Question 22 keeps its group's type, id 1, named A1型题.
    EXPECT_EQ(questions[0]->categoryTypeId, u"1");
    EXPECT_EQ(questions[0]->queTypeName, QStringLiteral("A1型题"));
    EXPECT_EQ(questions[1]->medicalId, u"20");
}

} // namespace
