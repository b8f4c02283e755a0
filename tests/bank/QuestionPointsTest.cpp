/*
 * Checks that every DAO question loader attaches each question's tags from tQuePoint, ordered by
 * the numeric value of their order column, with a repeated tag and a blank tag dropped. It also
 * checks that a bank without that table still loads its questions, each with an empty tag list.
 * The parameterised fixture opens the tagged chapter once per bank flavour and sets every
 * question's userStatus to '1' before any loader runs. kLoaders lets one test body drive all four
 * DAO entry points. A separate test builds a chapter that needs several id batches to check that
 * splitting loses no tag.
 */
#include "bank/QuestionPoints.h"
#include "bank/DAO.h"
#include "tests/support/TestBank.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Chapter 2: question 100 with three tags whose orders sort apart as text and
// as numbers, a repeat and a blank tag; 101 without tags; a shared-stem group
// whose second question is tagged.
BankContent taggedChapter()
{
    TestBank::Builder bank;
    bank.chapter(1, QStringLiteral("基础"))
        .chapter(2, QStringLiteral("阴阳"), 1)
        .group(8, 2, 1)
        .question(100, 8, QStringLiteral("单选题"))
        .question(101, 8, QStringLiteral("无考点"))
        .group(9, 2, 3, QStringLiteral("共用题干"))
        .question(110, 9, QStringLiteral("问一"))
        .question(111, 9, QStringLiteral("问二"));
    // Rows are question id, tag, order, with the order held as text; 100's orders 10, 2, 1 and 11
    // sort differently as text ("10" before "2") than as numbers, which is what the expected list
    // tells apart.
    bank.content.points = {
        {QStringLiteral("100"), QStringLiteral("阴阳互根"), QStringLiteral("10")},
        {QStringLiteral("100"), QStringLiteral("阴阳对立"), QStringLiteral("2")},
        {QStringLiteral("111"), QStringLiteral("证候"), QStringLiteral("1")},
        {QStringLiteral("100"), QStringLiteral("阴阳学说"), QStringLiteral("1")},
        {QStringLiteral("100"), QStringLiteral("阴阳对立"), QStringLiteral("11")},
        {QStringLiteral("100"), QStringLiteral(" "), QStringLiteral("12")},
    };
    return bank.content;
}

// Question 100's tags in numeric order 1, 2, 10; the repeat of the second tag at order 11 and the
// blank tag at 12 are not expected to appear.
const QStringList kTagsOf100{QStringLiteral("阴阳学说"), QStringLiteral("阴阳对立"),
                             QStringLiteral("阴阳互根")};

// Keyed by medicalId, so a question returned twice collapses into one entry, and the size check of
// 4 then counts distinct questions.
QHash<QString, QStringList> pointsById(const QList<QuestionPtr>& questions)
{
    QHash<QString, QStringList> out;
    for (const QuestionPtr& question : questions)
        out.insert(question->medicalId, question->points);
    return out;
}

struct Loader {
    const char* name;
    std::function<QList<QuestionPtr>(DAO&)> load;
};

// One entry per DAO loading path, each expected to return all four questions of chapter 2.
const Loader kLoaders[] = {
    {"chapter",
     [](DAO& dao) {
         return dao.getQWithCategoryId(QStringLiteral("2"), PracticeMode::ChapterPractice);
     }},
    {"wrong_answers", [](DAO& dao) { return dao.getErrorQuestion(QStringLiteral("2")); }},
    {"by_id",
     [](DAO& dao) {
         return dao.getQuestionBySearchResult({QStringLiteral("100"), QStringLiteral("101"),
                                               QStringLiteral("110"), QStringLiteral("111")});
     }},
    {"random", [](DAO& dao) { return dao.randomQuestion(); }},
};

class QuestionPointsTest : public BankTest,
                           public ::testing::WithParamInterface<TestBank::Flavour> {
protected:
    void SetUp() override
    {
        openBank(taggedChapter(), GetParam().layout);
        // Every question is given userStatus '1', which the tests rely on so that every loader,
        // the wrong-answers one included, returns all four questions.
        exec(QStringLiteral("update tQue set userStatus = '1'"));
    }
};

TEST_P(QuestionPointsTest, EveryLoaderBringsTheTagsInTheirOrder)
{
    for (const Loader& loader : kLoaders) {
        DAO dao(*m_manager);
        const QHash<QString, QStringList> points = pointsById(loader.load(dao));
        ASSERT_EQ(points.size(), 4) << loader.name;
        EXPECT_EQ(points.value(QStringLiteral("100")), kTagsOf100)
            << loader.name << ": by number order, a repeat and a blank left out";
        EXPECT_TRUE(points.value(QStringLiteral("101")).isEmpty()) << loader.name;
        EXPECT_TRUE(points.value(QStringLiteral("110")).isEmpty()) << loader.name;
        EXPECT_EQ(points.value(QStringLiteral("111")), QStringList{QStringLiteral("证候")})
            << loader.name;
    }
    // questionPoints() gives one pair per stored row; 6 rows minus the blank one leaves 5, so
    // unlike the loaders this list keeps the repeated tag of 100.
    const QList<std::pair<QString, QString>> all = DAO(*m_manager).questionPoints();
    EXPECT_EQ(all.size(), 5) << "every tag but the blank one";
}

TEST_P(QuestionPointsTest, ABankWithoutTheTableLoadsQuestionsWithoutTags)
{
    // With the tag table gone, loading must still succeed: same 4 questions, no tags, and an empty
    // questionPoints() rather than a failure.
    exec(QStringLiteral("drop table tQuePoint"));
    for (const Loader& loader : kLoaders) {
        DAO dao(*m_manager);
        const QList<QuestionPtr> questions = loader.load(dao);
        EXPECT_EQ(questions.size(), 4) << loader.name;
        for (const QuestionPtr& question : questions)
            EXPECT_TRUE(question->points.isEmpty()) << loader.name;
    }
    EXPECT_TRUE(DAO(*m_manager).questionPoints().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Flavours, QuestionPointsTest, ::testing::ValuesIn(TestBank::flavours()),
                         TestBank::flavourName);

class QuestionPointsChunkTest : public BankTest {};

TEST_F(QuestionPointsChunkTest, AChapterLongerThanOneStatementsIdsKeepsEveryTag)
{
    // Two full batches plus 7 makes three statements, the last one partly filled, so tags from
    // every batch boundary are checked.
    const int count = QuestionPoints::kIdsPerStatement * 2 + 7;
    TestBank::Builder rows;
    rows.chapter(1, QStringLiteral("章")).group(1, 1, 1);
    for (int id = 1; id <= count; ++id) {
        rows.question(id, 1, QStringLiteral("题%1").arg(id));
        rows.content.points.push_back(
            {QString::number(id), QStringLiteral("考点%1").arg(id), QStringLiteral("1")});
    }
    openBank(rows.content, {BankSchema::ColumnTypes::Text, false});
    const QList<QuestionPtr> questions =
        DAO(*m_manager).getQWithCategoryId(QStringLiteral("1"), PracticeMode::ChapterPractice);
    ASSERT_EQ(questions.size(), count);
    for (const QuestionPtr& question : questions)
        ASSERT_EQ(question->points, QStringList{QStringLiteral("考点") + question->medicalId});
}

} // namespace
