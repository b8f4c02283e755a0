/*
 * Checks the rules that answer records rest on: isAnswerRight for each kind of question, the
 * traits and answer view a type id stands for, reading integers from text, printing JSON numbers,
 * option letters and deCode. Marking is driven by a table of bank answer, user answer and type id.
 * Type traits are checked once by integer id and once by the id text, where markingKind must agree
 * with the traits. The remaining tests pin single helpers with small tables of input and expected
 * output.
 */
#include "records/AnswerFormat.h"
#include "records/DecimalText.h"
#include "records/QuestionType.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

struct MarkingCase {
    const char* name;
    const char* typeId;
    const char* correct; // nullptr: no answer in the bank
    // std::nullopt leaves currentAnswer unset. With no bank answer, an unset user answer is wrong,
    // but an empty one is right.
    std::optional<const char*> user;
    bool right;
};

// Lists every field, so a failing case shows all its inputs in gtest output.
void PrintTo(const MarkingCase& c, std::ostream* out)
{
    *out << c.name << " (type " << c.typeId << ", bank answer " << (c.correct ? c.correct : "none")
         << ", user answer " << (c.user ? *c.user : "none") << ", right " << std::boolalpha
         << c.right << ")";
}

class MarkingTest : public ::testing::TestWithParam<MarkingCase> {};

TEST_P(MarkingTest, MarksAsTheRuleSays)
{
    const MarkingCase& c = GetParam();
    Question q;
    q.categoryTypeId = QString::fromLatin1(c.typeId);
    // A missing bank answer becomes a null QString rather than an empty one.
    q.answer = c.correct ? QString::fromLatin1(c.correct) : QString();
    if (c.user)
        q.currentAnswer = QString::fromLatin1(*c.user);
    EXPECT_EQ(isAnswerRight(q), c.right);
}

// "A||C", "A C" and "A,C" are expected to agree as choice answers, while "AC" and "A, C" do not;
// letters stay case-sensitive and order counts. Type 10 goes through blank marking, so "Liver."
// matches "liver". Types 0 and 20, and "x" (which reads as 0), count as right whatever is given,
// while "03" reads as 3 and is marked.
INSTANTIATE_TEST_SUITE_P(
    Table, MarkingTest,
    ::testing::Values(
        MarkingCase{"single_right", "1", "B", "B", true},
        MarkingCase{"single_wrong", "1", "B", "C", false},
        MarkingCase{"bars_separate_letters", "6", "A||C", "A,C", true},
        MarkingCase{"spaces_separate_letters", "4", "A C", "A,C", true},
        MarkingCase{"user_spaces_read_as_commas", "6", "A,C", "A C", true},
        MarkingCase{"letters_without_separator_never_match", "6", "AC", "A,C", false},
        MarkingCase{"comma_and_space_never_match", "6", "A, C", "A,C", false},
        MarkingCase{"order_matters", "6", "A,C", "C,A", false},
        MarkingCase{"no_user_answer_is_wrong", "1", "A", std::nullopt, false},
        MarkingCase{"no_bank_answer_no_user_answer", "2", nullptr, std::nullopt, false},
        MarkingCase{"no_bank_answer_empty_user_answer", "2", nullptr, "", true},
        MarkingCase{"case_sensitive", "1", "a", "A", false},
        MarkingCase{"type_11_is_objective", "11", "D", "E", false},
        MarkingCase{"type_5_is_objective", "5", "C", "B", false},
        MarkingCase{"type_5_right_letter", "5", "C", "C", true},
        MarkingCase{"type_8_without_anything_is_right", "8", nullptr, std::nullopt, true},
        MarkingCase{"type_10_marked_by_blanks", "10", "liver", "heart", false},
        MarkingCase{"type_10_right_blank", "10", "liver", "Liver.", true},
        MarkingCase{"type_10_no_answer_is_wrong", "10", "liver", std::nullopt, false},
        MarkingCase{"type_12_right_until_judged", "12", "略", std::nullopt, true},
        MarkingCase{"type_0_counts_as_right", "0", "A", "B", true},
        MarkingCase{"type_20_counts_as_right", "20", "A", "B", true},
        MarkingCase{"type_not_a_number_reads_0", "x", "A", "B", true},
        MarkingCase{"type_with_leading_zero_is_3", "03", "A", "B", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(QuestionTypeTest, TableOfTraits)
{
    struct Row {
        qint64 id;
        bool loaded, shared, objective;
    };
    // Types 3, 4 and 7 share a stem, and 1 to 7 and 11 are objective. Ids 0, 17 and -1 are not
    // loaded, and 16 is loaded though neither shared nor objective.
    const Row rows[] = {
        {0, false, false, false}, {1, true, false, true},   {2, true, false, true},
        {3, true, true, true},    {4, true, true, true},    {5, true, false, true},
        {6, true, false, true},   {7, true, true, true},    {8, true, false, false},
        {9, true, false, false},  {10, true, false, false}, {11, true, false, true},
        {12, true, false, false}, {16, true, false, false}, {17, false, false, false},
        {-1, false, false, false}};
    for (const Row& row : rows) {
        const QuestionTypeTraits traits = questionTypeTraits(row.id);
        EXPECT_EQ(traits.loaded, row.loaded) << row.id;
        EXPECT_EQ(traits.sharedStem, row.shared) << row.id;
        EXPECT_EQ(traits.objective, row.objective) << row.id;
    }
}

// Every type id with all it means: whether loaded, shared stem, objective,
// how it is marked and which answer view shows it.
TEST(QuestionTypeTest, EveryTypeIdInOneTable)
{
    using M = MarkingKind;
    using V = AnswerView;
    struct Row {
        const char* id;
        bool loaded, shared, objective;
        MarkingKind marking;
        AnswerView view;
    };
    // Only 10 is marked by blanks, and only 12 to 14 by the candidate's own verdict. Every type
    // with no view is Unmarked, whether loaded or not.
    const Row rows[] = {
        {"-1", false, false, false, M::Unmarked, V::None},
        {"0", false, false, false, M::Unmarked, V::None},
        {"1", true, false, true, M::Choices, V::SingleChoice},
        {"2", true, false, true, M::Choices, V::SingleChoice},
        {"3", true, true, true, M::Choices, V::MultipleChoice},
        {"4", true, true, true, M::Choices, V::MultipleChoice},
        {"5", true, false, true, M::Choices, V::SingleChoice},
        {"6", true, false, true, M::Choices, V::MultipleChoice},
        {"7", true, true, true, M::Choices, V::SingleChoice},
        {"8", true, false, false, M::Unmarked, V::None},
        {"9", true, false, false, M::Unmarked, V::None},
        {"10", true, false, false, M::Blanks, V::Blanks},
        {"11", true, false, true, M::Choices, V::SingleChoice},
        {"12", true, false, false, M::OwnVerdict, V::Written},
        {"13", true, false, false, M::OwnVerdict, V::Written},
        {"14", true, false, false, M::OwnVerdict, V::Written},
        {"15", true, false, false, M::Unmarked, V::None},
        {"16", true, false, false, M::Unmarked, V::None},
        {"17", false, false, false, M::Unmarked, V::None},
        {"x", false, false, false, M::Unmarked, V::None},
        // Read as 3, but several options only for the plain decimal form.
        {"03", true, true, true, M::Choices, V::SingleChoice},
        {"06", true, false, true, M::Choices, V::SingleChoice},
    };
    for (const Row& row : rows) {
        const QString id = QString::fromLatin1(row.id);
        const QuestionTypeTraits traits = questionTypeTraits(id);
        EXPECT_EQ(traits.loaded, row.loaded) << row.id;
        EXPECT_EQ(traits.sharedStem, row.shared) << row.id;
        EXPECT_EQ(traits.objective, row.objective) << row.id;
        EXPECT_EQ(traits.marking, row.marking) << row.id;
        // The standalone markingKind must give the same result as the traits for every id.
        EXPECT_EQ(markingKind(id), row.marking) << row.id;
        EXPECT_EQ(traits.view, row.view) << row.id;
    }
}

TEST(DecimalTextTest, IntegerValueOfText)
{
    // Leading spaces and a sign are read, and digits stop at the first other character. Text with
    // no digits reads 0, and a value too large clamps to the qint64 maximum.
    const std::pair<const char*, qint64> rows[] = {
        {"0", 0},   {"42", 42},
        {" 7", 7},  {"-3", -3},
        {"+5", 5},  {"12abc", 12},
        {"abc", 0}, {"", 0},
        {"3.9", 3}, {"99999999999999999999", std::numeric_limits<qint64>::max()}};
    for (const auto& [text, value] : rows)
        EXPECT_EQ(integerValue(QString::fromLatin1(text)), value) << text;
    // Null text reads 0, like empty text.
    EXPECT_EQ(integerValue(QString()), 0);
}

// JSON numbers as the catalogue and the bank sources keep them.
TEST(DecimalTextTest, JsonNumbersReadAsTheirDecimalText)
{
    // For example, 9007199254740992 stays in full because its exponent form would be longer, while
    // 1e16 prints as 1e+16; exponents carry a sign and at least two digits.
    const std::pair<double, const char*> rows[] = {
        {0, "0"},
        {3, "3"},
        {-12, "-12"},
        {1.2, "1.2"},
        {0.1, "0.1"},
        {-2.5, "-2.5"},
        {9007199254740991.0, "9007199254740991"}, // 2^53 - 1, the last exact integer
        // 2^53 and beyond: the shortest exact form.
        {9007199254740992.0, "9007199254740992"},
        {1e16, "1e+16"},
        {1e-7, "1e-07"},
        {1e20, "1e+20"},
    };
    for (const auto& [number, text] : rows)
        EXPECT_EQ(decimalText(number), QLatin1String(text)) << text;
}

TEST(AnswerFormatTest, OptionLettersRunFromAToQ)
{
    // There are seventeen letters, for indices 0 to 16; any index outside that range gives empty
    // text.
    EXPECT_EQ(optionLetter(0), u"A");
    EXPECT_EQ(optionLetter(16), u"Q");
    EXPECT_TRUE(optionLetter(17).isEmpty());
    EXPECT_TRUE(optionLetter(-1).isEmpty());
}

TEST(AnswerFormatTest, DeCodeTurnsNoTextIntoEmptyText)
{
    // Null text comes back empty but not null, while other text such as "A||C" passes through
    // unchanged.
    EXPECT_FALSE(deCode(QString()).isNull());
    EXPECT_TRUE(deCode(QString()).isEmpty());
    EXPECT_EQ(deCode(QStringLiteral("A||C")), u"A||C");
}

} // namespace
