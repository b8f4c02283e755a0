// The default 全真模考 paper drawn one unit (科目) at a time: the units of the
// chapter tree, each unit's paper from its own chapters in its own type
// proportions, and a smaller paper's share of the time.
#include "bank/DAO.h"
#include "prep/MockPaper.h"
#include "tests/prep/ExamRoomBank.h"
#include "tests/support/TestBank.h"

#include <gtest/gtest.h>

namespace {

using MockPaper::Unit;

// Builds the set of chapter or question ids as strings, the form `Unit::chapterIds` holds, so
// expectations can be written as plain numbers. Duplicates collapse, and an empty list gives an
// empty set.
QSet<QString> ids(std::initializer_list<int> numbers)
{
    QSet<QString> set;
    for (const int number : numbers)
        set.insert(QString::number(number));
    return set;
}

TEST(MockPaperUnitsTest, TheUnitsAreTheTopChaptersWithEveryChapterBelow)
{
    const QList<ChapterNode> outline{
        {QStringLiteral("1"), QStringLiteral("西药"), QStringLiteral("0")},
        {QStringLiteral("11"), QStringLiteral("一"), QStringLiteral("1")},
        {QStringLiteral("111"), QStringLiteral("一一"), QStringLiteral("11")},
        {QStringLiteral("2"), QStringLiteral("中药"), QString()},
        {QStringLiteral("9"), QStringLiteral("孤章"), QStringLiteral("99")},
        // A loop of a damaged tree: neither is on top, and reading ends.
        {QStringLiteral("5"), QStringLiteral("甲"), QStringLiteral("6")},
        {QStringLiteral("6"), QStringLiteral("乙"), QStringLiteral("5")},
    };
    // A chapter becomes a unit's top when its parent is "0", empty or absent from the outline, so
    // "9" under the missing "99" is a unit of its own. "5" and "6" point at each other, so neither
    // is a top and neither lands in any unit. Each unit gathers every chapter below its top, such
    // as 111 through 11 up to 1. The units come in the order their tops appear in the outline.
    EXPECT_EQ(MockPaper::units(outline),
              (QList<Unit>{{QStringLiteral("1"), QStringLiteral("西药"), ids({1, 11, 111})},
                           {QStringLiteral("2"), QStringLiteral("中药"), ids({2})},
                           {QStringLiteral("9"), QStringLiteral("孤章"), ids({9})}}));
}

TEST(MockPaperUnitsTest, ASmallerPaperGetsItsShareOfTheTime)
{
    struct Case {
        int fullMinutes;
        int questions;
        int minutes;
    };
    // The expected minutes fit a full paper of 120 questions, rounded up: 150×5/120 = 6.25 gives
    // 7, 160×8/120 ≈ 10.7 gives 11 and 10×1/120 still gives 1. At or above 120 questions the full
    // time is kept, so 300 questions still get 150.
    const Case cases[] = {
        {150, 120, 150}, {150, 300, 150}, {150, 8, 10}, {150, 5, 7},
        {150, 1, 2},     {160, 8, 11},    {10, 1, 1},   {150, 60, 75},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MockPaper::minutesFor(c.fullMinutes, c.questions), c.minutes)
            << c.fullMinutes << " minutes, " << c.questions << " questions";
}

// Opens the bank built by `unitsBank(150, 30)` once for each layout from `TestBank::flavours()`,
// so every `TEST_P` below runs per flavour.
class UnitPaperTest : public BankTest, public ::testing::WithParamInterface<TestBank::Flavour> {
protected:
    void SetUp() override { openBank(unitsBank(150, 30), GetParam().layout); }
};

TEST_P(UnitPaperTest, EachUnitsPaperDrawsOnlyItsUnitInItsOwnProportions)
{
    DAO dao(*m_manager);
    const QList<Unit> units = MockPaper::units(dao.chapterOutline());
    ASSERT_EQ(units.size(), 3);
    EXPECT_EQ(units[0].name, QStringLiteral("药学专业知识（一）"));
    // The first unit holds 121, a grandchild, so units reach below the direct children of the top
    // chapter.
    EXPECT_EQ(units[0].chapterIds, ids({1, 11, 12, 121}));

    struct Case {
        int size;
        QMap<QString, int> types;
    };
    // 150 single and 30 multiple-answer questions give a full paper of 100
    // and 20; the smaller units are drawn whole, the essay never.
    const Case cases[] = {
        {120, {{QStringLiteral("1"), 100}, {QStringLiteral("6"), 20}}},
        {5, {{QStringLiteral("1"), 3}, {QStringLiteral("3"), 2}}},
        {4, {{QStringLiteral("1"), 4}}},
    };
    for (int unit = 0; unit < 3; ++unit) {
        // Settings are built from an empty first argument plus the unit, and must carry that same
        // unit back.
        const MockPaper::Settings settings = MockPaper::settingsFor({}, dao, units[unit]);
        EXPECT_EQ(settings.unit, units[unit]);
        const QList<QuestionPtr> paper = MockPaper::draw(dao, settings);
        QMap<QString, int> types;
        QSet<QString> drawn;
        for (const QuestionPtr& question : paper) {
            // The bank numbers each question so that integer division of its medicalId by 1000
            // gives its unit, e.g. 2005 / 1000 = 2 for the second unit. A question drawn from
            // another unit fails here.
            EXPECT_EQ(question->medicalId.toInt() / 1000, unit + 1)
                << "question " << question->medicalId.toStdString() << " in unit " << unit;
            ++types[question->categoryTypeId];
            drawn.insert(question->medicalId);
        }
        EXPECT_EQ(paper.size(), cases[unit].size) << "unit " << unit;
        // The set drops repeats, so a question drawn twice makes it smaller than the paper.
        EXPECT_EQ(drawn.size(), paper.size()) << "no question twice";
        // QMap equality compares both the type ids and their counts, so an extra type such as the
        // essay would fail the check.
        EXPECT_EQ(types, cases[unit].types) << "unit " << unit;
    }
}

TEST_P(UnitPaperTest, WithoutAUnitThePaperDrawsFromTheWholeBank)
{
    DAO dao(*m_manager);
    const MockPaper::Settings settings = MockPaper::settingsFor({}, dao);
    // An empty unit id marks settings that span the whole bank.
    EXPECT_TRUE(settings.unit.id.isEmpty());
    // "0" is only the parent mark of top chapters, so it must never be listed as a chapter to draw
    // from.
    EXPECT_FALSE(settings.chapters.values().contains(QStringLiteral("0")));
    // 157 single, 30 multiple-answer questions and a pair in one group of the bank.
    EXPECT_EQ(settings.types, (StringDictionary{{QStringLiteral("1"), QStringLiteral("100")},
                                                {QStringLiteral("3"), QStringLiteral("1")},
                                                {QStringLiteral("6"), QStringLiteral("19")}}));
    // The drawn count is one more than 100 + 1 + 19 = 120, in line with the single type "3" entry
    // being the pair in one group noted above.
    EXPECT_EQ(MockPaper::draw(dao, settings).size(), 121);
}

// `flavourName` gives each instance a readable suffix in the test names.
INSTANTIATE_TEST_SUITE_P(Flavours, UnitPaperTest, ::testing::ValuesIn(TestBank::flavours()),
                         TestBank::flavourName);

} // namespace
