/*
 * Tests DAO::getTestQ, which draws an exam paper from two maps: chapter id to a take-part value,
 * and question type id to a count. The fixture builds three chapters with group ids numbered on
 * across chapters; each chapter holds 8 single questions of type 1, 4 case groups of type 3 with 3
 * questions each and 2 questions of type 6. A single or type-6 question's id is its group id times
 * 10, and the questions of a case group are numbered group*10+k. For example, chapter 1 holds
 * singles 10 to 80, groups 9 to 12 with ids 90 to 122, and 130 and 140. draw() uses a fresh DAO
 * for every call, and chapterOf() reads a question's chapter through its group, subCategory.
 */
#include "bank/DAO.h"
#include "tests/support/TestBank.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

using Settings = QMap<QString, QString>;

// Chapters 1 and 2 take part in most papers, chapter 3 never does. Each holds
// 8 type-1 questions, 4 type-3 groups of 3 and 2 type-6 questions.
class TestPaperTest : public BankTest {
protected:
    void SetUp() override
    {
        TestBank::Builder bank;
        int group = 0;
        for (int chapter = 1; chapter <= 3; ++chapter) {
            bank.chapter(chapter, QStringLiteral("章%1").arg(chapter));
            for (int i = 0; i < 8; ++i) {
                ++group;
                bank.group(group, chapter, 1)
                    .question(group * 10, group, QStringLiteral("单%1").arg(group));
            }
            for (int i = 0; i < 4; ++i) {
                ++group;
                bank.group(group, chapter, 3, QStringLiteral("病例%1").arg(group));
                for (int k = 0; k < 3; ++k)
                    bank.question(group * 10 + k, group, QStringLiteral("问%1").arg(k));
            }
            for (int i = 0; i < 2; ++i) {
                ++group;
                bank.group(group, chapter, 6)
                    .question(group * 10, group, QStringLiteral("多%1").arg(group));
            }
        }
        openBank(bank.content);
    }

    QList<QuestionPtr> draw(const Settings& chapters, const Settings& types)
    {
        return DAO(*m_manager).getTestQ(chapters, types);
    }

    QString chapterOf(const QuestionPtr& question)
    {
        return exec(QStringLiteral("select cateId from tCateList where cateListId = %1")
                        .arg(question->subCategory));
    }

    // Chapters 1 and 2 take part and chapter 3 is left out, giving 16 singles, 8 groups and 4
    // type-6 questions to draw from.
    const Settings m_twoChapters{{QStringLiteral("1"), QStringLiteral("1")},
                                 {QStringLiteral("2"), QStringLiteral("1")},
                                 {QStringLiteral("3"), QStringLiteral("0")}};
};

TEST_F(TestPaperTest, DrawsByTypeFromTheChosenChaptersWithGroupsWhole)
{
    const QList<QuestionPtr> paper =
        draw(m_twoChapters, {{QStringLiteral("1"), QStringLiteral("10")},
                             {QStringLiteral("3"), QStringLiteral("2")}});
    // 10 of the 16 available singles, then 2 groups of 3, gives 16 questions, with the singles
    // first.
    ASSERT_EQ(paper.size(), 16) << "ten singles and two groups of three";
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(paper[i]->categoryTypeId, u"1");
        EXPECT_EQ(paper[i]->answerArray.size(), 3);
        EXPECT_EQ(paper[i]->queTypeName, QStringLiteral("A1型题"));
        EXPECT_NE(chapterOf(paper[i]), u"3");
    }
    // Groups start at paper positions 10 and 13; each must keep its shared stem and run from 问0 to
    // 问2 in order.
    for (int i = 10; i < 16; i += 3) {
        EXPECT_EQ(paper[i]->questionText, paper[i + 2]->questionText) << "a group comes whole";
        EXPECT_EQ(paper[i]->subQuestionText, QStringLiteral("问0"));
        EXPECT_EQ(paper[i + 2]->subQuestionText, QStringLiteral("问2"));
        EXPECT_NE(chapterOf(paper[i]), u"3");
    }
    // The two groups drawn are distinct groups.
    EXPECT_NE(paper[10]->subCategory, paper[13]->subCategory);
}

TEST_F(TestPaperTest, StoredAnswersAreNeverRestored)
{
    exec(QStringLiteral("update tQue set userAnswer = 'B'"));
    // All 8 groups of chapters 1 and 2, 24 questions, each with a stored answer 'B' that must not
    // come back.
    for (const QuestionPtr& question :
         draw(m_twoChapters, {{QStringLiteral("3"), QStringLiteral("8")}}))
        EXPECT_FALSE(question->currentAnswer.has_value());
}

TEST_F(TestPaperTest, CountsTable)
{
    const struct {
        const char* name;
        Settings types;
        int expected;
    } rows[] = {
        {"zero_draws_nothing_and_goes_on",
         {{QStringLiteral("1"), QStringLiteral("0")}, {QStringLiteral("6"), QStringLiteral("2")}},
         2},
        {"more_than_available_gives_all", {{QStringLiteral("1"), QStringLiteral("100")}}, 16},
        {"groups_more_than_available", {{QStringLiteral("3"), QStringLiteral("100")}}, 24},
        {"empty_count_is_skipped",
         {{QStringLiteral("1"), QString()}, {QStringLiteral("6"), QStringLiteral("1")}},
         1},
        // Counts a hand-edited file may hold draw nothing of their type and the draw goes on.
        {"not_a_number_draws_nothing_of_its_type",
         {{QStringLiteral("1"), QStringLiteral("3")},
          {QStringLiteral("3"), QStringLiteral("x")},
          {QStringLiteral("6"), QStringLiteral("1")}},
         4},
        {"negative_is_not_every_question",
         {{QStringLiteral("1"), QStringLiteral("-1")}, {QStringLiteral("6"), QStringLiteral("1")}},
         1},
        {"digits_then_junk_do_not_empty_the_paper",
         {{QStringLiteral("1"), QStringLiteral("2x")}, {QStringLiteral("6"), QStringLiteral("2")}},
         2},
        {"beyond_999_draws_nothing", {{QStringLiteral("1"), QStringLiteral("1000")}}, 0},
        {"no_type_settings", {}, 0},
    };
    for (const auto& row : rows)
        EXPECT_EQ(draw(m_twoChapters, row.types).size(), row.expected) << row.name;
}

// What the chapter settings screen shows ticked is drawn: with a selection
// saved, every chapter takes part unless its value is other than empty or "1".
TEST_F(TestPaperTest, ChapterSettingsDecideWhoTakesPart)
{
    // Type 1 with a count above the 8 singles per chapter, so the total shows how many chapters
    // take part: 8 each.
    const Settings types{{QStringLiteral("1"), QStringLiteral("100")}};
    const struct {
        const char* name;
        Settings chapters;
        int expected;
    } rows[] = {
        {"no_selection_saved", {}, 0},
        {"all_left_out",
         {{QStringLiteral("1"), QStringLiteral("0")},
          {QStringLiteral("2"), QStringLiteral("0")},
          {QStringLiteral("3"), QStringLiteral("0")}},
         0},
        {"a_chapter_missing_from_the_selection_takes_part",
         {{QStringLiteral("1"), QStringLiteral("0")}, {QStringLiteral("2"), QStringLiteral("0")}},
         8},
        {"empty_value_takes_part",
         {{QStringLiteral("1"), QString()},
          {QStringLiteral("2"), QStringLiteral("0")},
          {QStringLiteral("3"), QStringLiteral("0")}},
         8},
        {"other_values_leave_out", {{QStringLiteral("3"), QStringLiteral("yes")}}, 16},
        // A stored id is a value, never statement text.
        {"id_like_a_condition_leaves_out_nothing",
         {{QStringLiteral("1 or 1=1"), QStringLiteral("0")}},
         24},
        {"id_with_a_bracket",
         {{QStringLiteral("2"), QStringLiteral("0")},
          {QStringLiteral("0) or (1=1"), QStringLiteral("0")}},
         16},
    };
    for (const auto& row : rows)
        EXPECT_EQ(draw(row.chapters, types).size(), row.expected) << row.name;
}

TEST_F(TestPaperTest, TwoPapersDiffer)
{
    const Settings types{{QStringLiteral("1"), QStringLiteral("8")}};
    QSet<QString> first;
    QStringList firstOrder, secondOrder;
    for (const QuestionPtr& q : draw(m_twoChapters, types))
        firstOrder.append(q->medicalId);
    bool differs = false;
    // A random draw can repeat by chance, so up to five more papers are drawn; only the same order
    // and membership every time fails the test.
    for (int attempt = 0; attempt < 5 && !differs; ++attempt) {
        secondOrder.clear();
        for (const QuestionPtr& q : draw(m_twoChapters, types))
            secondOrder.append(q->medicalId);
        differs = secondOrder != firstOrder;
    }
    EXPECT_TRUE(differs);
}

} // namespace
