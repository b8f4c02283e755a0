// The bank's fixed papers on every bank flavour, and on a bank without their tables.
#include "bank/DAO.h"
#include "tests/support/TestBank.h"

#include <gtest/gtest.h>

namespace {

// Runs once per TestBank flavour. BankTest supplies openBank, exec and m_manager.
class FixedPapersTest : public BankTest, public ::testing::WithParamInterface<TestBank::Flavour> {
protected:
    void SetUp() override
    {
        TestBank::Builder bank;
        // Two chapters: group 10 in chapter 1 holds questions 1 to 3, and group 20 in chapter 2
        // holds question 1000.
        bank.chapter(1, QStringLiteral("基础")).chapter(2, QStringLiteral("临床"));
        bank.group(10, 1, 1);
        for (int id : {1, 2, 3})
            bank.question(id, 10, QStringLiteral("题%1").arg(id));
        bank.group(20, 2, 1).question(1000, 20, QStringLiteral("题1000"));
        // Listed out of id order; the second gives no time and a pass score that is no number.
        bank.content.papers = {
            {QStringLiteral("7"), QStringLiteral("2023年真题"), QStringLiteral("2023"),
             QStringLiteral("1"), QStringLiteral("120"), QStringLiteral("2"), QStringLiteral("1")},
            {QStringLiteral("3"), QStringLiteral("模拟卷"), QString(), QString(), QString(),
             QStringLiteral("六十"), QStringLiteral("2")},
        };
        // Each row gives a paper id, a question id and an order; the test's expectations bear out
        // that reading.
        bank.content.paperQuestions = {
            {QStringLiteral("7"), QStringLiteral("3"), QStringLiteral("1")},
            {QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("2")},
            {QStringLiteral("7"), QStringLiteral("1"), QStringLiteral("2")},
            {QStringLiteral("3"), QStringLiteral("1000"), QStringLiteral("10")},
        };
        openBank(bank.content, GetParam().layout);
    }
};

TEST_P(FixedPapersTest, PapersAndTheirQuestionsReadInTheirOrder)
{
    DAO dao(*m_manager);
    const QList<FixedPaper> papers = dao.fixedPapers();
    ASSERT_EQ(papers.size(), 2);
    EXPECT_EQ(papers[0], (FixedPaper{QStringLiteral("7"), QStringLiteral("2023年真题"),
                                     QStringLiteral("2023"), QStringLiteral("1"), 120, 2, 2}));
    // The empty time reads as 0, and the pass score that is not a number reads as -1.
    EXPECT_EQ(papers[1], (FixedPaper{QStringLiteral("3"), QStringLiteral("模拟卷"), QString(),
                                     QString(), 0, -1, 2}));

    EXPECT_EQ(dao.fixedPaperQuestionIds(QStringLiteral("7")),
              (QStringList{QStringLiteral("3"), QStringLiteral("1")}));
    // "10" comes after "2": orders are numbers, whatever the column holds.
    EXPECT_EQ(dao.fixedPaperQuestionIds(QStringLiteral("3")),
              (QStringList{QStringLiteral("2"), QStringLiteral("1000")}));
    // The ids feed getQuestionBySearchResult, and the questions come back in the same order, so
    // 1000 is second.
    const QList<QuestionPtr> questions =
        dao.getQuestionBySearchResult(dao.fixedPaperQuestionIds(QStringLiteral("3")));
    ASSERT_EQ(questions.size(), 2);
    EXPECT_EQ(questions[1]->medicalId, QStringLiteral("1000"));
    // A paper id with no rows gives an empty list.
    EXPECT_TRUE(dao.fixedPaperQuestionIds(QStringLiteral("99")).isEmpty());
}

TEST_P(FixedPapersTest, BankWithoutPaperTablesHasNoPapers)
{
    // With both paper tables dropped, the paper reads must return nothing rather than fail.
    exec(QStringLiteral("drop table tPaperQue"));
    exec(QStringLiteral("drop table tPaper"));
    DAO dao(*m_manager);
    EXPECT_TRUE(dao.fixedPapers().isEmpty());
    EXPECT_TRUE(dao.fixedPaperQuestionIds(QStringLiteral("7")).isEmpty());
    EXPECT_EQ(dao.getQuestionBySearchResult({QStringLiteral("1")}).size(), 1)
        << "the rest of the bank reads as before";
}

// Each instance is named by flavourName, so a failure shows which flavour it came from.
INSTANTIATE_TEST_SUITE_P(Flavours, FixedPapersTest, ::testing::ValuesIn(TestBank::flavours()),
                         TestBank::flavourName);

} // namespace
