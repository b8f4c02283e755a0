/*
 * Checks how fill-in-the-blank answers are marked. The key and the given answer are split into
 * blanks on "‖" and compared blank by blank in order. The verdict holds an overall flag plus one
 * flag per key blank. A table of cases drives one parameterised test through width, case, spaces,
 * trailing punctuation, alternatives, and missing, empty or extra blanks. Separate tests pin down
 * the alternatives list, the splitting of null and empty text, and how a written answer's own
 * verdict decides isAnswerRight.
 */
#include "records/BlankMarking.h"
#include "records/AnswerFormat.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct BlankCase {
    const char* name;
    const char* key;
    const char* given; // the fields joined by "‖"
    bool right;
    std::vector<bool> blanks; // the verdict of each of the key's blanks
};

// Names a failing case by its name field in gtest output instead of dumping the struct's bytes.
void PrintTo(const BlankCase& c, std::ostream* out)
{
    *out << c.name;
}

class BlankMarkingTest : public ::testing::TestWithParam<BlankCase> {};

TEST_P(BlankMarkingTest, MarksBlankByBlank)
{
    const BlankCase& c = GetParam();
    const BlankMarking::Verdict verdict =
        BlankMarking::mark(QString::fromUtf8(c.key), QString::fromUtf8(c.given));
    EXPECT_EQ(verdict.right, c.right);
    // Stops the test on a size mismatch, so the loop below never indexes past either list.
    ASSERT_EQ(verdict.blanks.size(), qsizetype(c.blanks.size()));
    for (size_t i = 0; i < c.blanks.size(); ++i)
        EXPECT_EQ(verdict.blanks.at(qsizetype(i)).right, c.blanks.at(i)) << "blank " << i + 1;
}

// An extra blank makes the whole answer wrong but adds no entry, since the verdicts follow the
// key's blanks. An empty key still has one blank, which an empty answer does not fill. A slash
// inside a unit such as mmol/L is expected to be part of one answer, not a split into two
// alternatives.
INSTANTIATE_TEST_SUITE_P(
    Table, BlankMarkingTest,
    ::testing::Values(
        BlankCase{"exact", "肝‖肾", "肝‖肾", true, {true, true}},
        BlankCase{"one_wrong", "肝‖肾", "肝‖脾", false, {true, false}},
        BlankCase{"full_width_letters_and_digits", "ATP‖12", "ＡＴＰ‖１２", true, {true, true}},
        BlankCase{"latin_case_ignored", "DNA", "dna", true, {true}},
        BlankCase{"spaces_anywhere", "气血‖津液", " 气 血 ‖\u3000津液 ", true, {true, true}},
        BlankCase{"trailing_full_stop", "阴阳", "阴阳。", true, {true}},
        BlankCase{
            "trailing_commas_and_semicolons", "阴阳‖五行", "阴阳，‖五行；", true, {true, true}},
        BlankCase{"trailing_point", "心‖肺", "心.‖肺", true, {true, true}},
        BlankCase{"key_with_trailing_punctuation", "心。", "心", true, {true}},
        BlankCase{"punctuation_inside_counts", "心,肺", "心肺", false, {false}},
        BlankCase{"alternative_with_slash", "肝/肝脏", "肝脏", true, {true}},
        BlankCase{"alternative_with_huo", "发热或发烧", "发烧", true, {true}},
        BlankCase{"whole_alternative_list", "肝/肝脏", "肝/肝脏", true, {true}},
        BlankCase{"full_width_slash", "肝／肝脏", "肝", true, {true}},
        BlankCase{"unit_slash_is_one_answer", "mmol/L", "mmol/L", true, {true}},
        BlankCase{"unit_half_is_wrong", "mmol/L", "mmol", false, {false}},
        BlankCase{"wrong_order", "肝‖肾", "肾‖肝", false, {false, false}},
        BlankCase{"missing_blank", "肝‖肾‖脾", "肝‖肾", false, {true, true, false}},
        BlankCase{"empty_middle_blank", "肝‖肾‖脾", "肝‖‖脾", false, {true, false, true}},
        BlankCase{"extra_blank", "肝‖肾", "肝‖肾‖脾", false, {true, true}},
        BlankCase{"empty_trailing_fields_are_not_extra", "肝", "肝‖ ", true, {true}},
        BlankCase{"empty_answer", "肝‖肾", "", false, {false, false}},
        BlankCase{"empty_answer_to_empty_blank", "", "", false, {false}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BlankMarkingTest, AlternativesAreNormalised)
{
    // The whole normalised text comes first, with its spaces and trailing full stop removed,
    // followed by each alternative on its own.
    EXPECT_EQ(
        BlankMarking::alternatives(QStringLiteral("肝 / 肝脏。")),
        (QStringList{QStringLiteral("肝/肝脏"), QStringLiteral("肝"), QStringLiteral("肝脏")}));
    EXPECT_TRUE(BlankMarking::splitBlanks(QString()).isEmpty());
    // Null text has no blanks, while empty text has one empty blank; this is why an empty key
    // yields one verdict.
    EXPECT_EQ(BlankMarking::splitBlanks(QStringLiteral("")).size(), 1);
}

// A written answer counts as right until its candidate judges it.
TEST(BlankMarkingTest, WrittenAnswersTakeTheCandidatesVerdict)
{
    Question q;
    q.categoryTypeId = QStringLiteral("12");
    q.answer = QStringLiteral("参考答案");
    q.currentAnswer = QStringLiteral("我的答案");
    EXPECT_EQ(verdictOf(q), std::nullopt);
    EXPECT_TRUE(isAnswerRight(q));
    // Once set, the candidate's verdict overrides the default.
    q.ownVerdict = false;
    EXPECT_EQ(verdictOf(q), std::optional<bool>(false));
    EXPECT_FALSE(isAnswerRight(q));
    q.categoryTypeId = QStringLiteral("8"); // no view of its own: still counted right
    EXPECT_TRUE(isAnswerRight(q));
}

} // namespace
