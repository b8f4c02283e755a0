// What drawing a paper and random practice give over many draws, on every
// bank flavour: only the chosen chapters and type, no question twice, groups
// whole, each question as likely as the others.
#include "bank/DAO.h"
#include "tests/support/TestBank.h"

#include <QHash>
#include <QSet>

#include <gtest/gtest.h>

#include <iostream>

namespace {

using Settings = QMap<QString, QString>;

constexpr int kDraws = 300;

// Chapters 1 and 2 take part, chapter 3 does not. Type 1 comes as single
// questions and as one group of two; type 3 in groups of 2, 3 and 4; type 6
// is never asked for.
class PaperDrawTest : public BankTest, public ::testing::WithParamInterface<TestBank::Flavour> {
protected:
    void SetUp() override
    {
        TestBank::Builder bank;
        bank.chapter(1, QStringLiteral("章1")).chapter(2, QStringLiteral("章2"));
        bank.chapter(3, QStringLiteral("章3"));
        single(bank, 1, 1, {11, 12, 13, 14, 15});
        single(bank, 2, 1, {16, 17});
        shared(bank, 3, 1, 3, {2, 3, 4});
        shared(bank, 5, 2, 3, {5, 6});
        // Never drawn: a chapter left out, a type not asked for.
        single(bank, 6, 3, {18, 19});
        shared(bank, 7, 3, 3, {7});
        bank.group(8, 1, 6).question(20, 8, QStringLiteral("多20"));
        openBank(bank.content, GetParam().layout);
    }

    // A group of single questions of type 1, one question an id.
    void single(TestBank::Builder& bank, int group, int chapter, const QList<int>& questions)
    {
        bank.group(group, chapter, 1);
        for (int id : questions) {
            bank.question(id, group, QStringLiteral("单%1").arg(id));
            if (chapter != 3)
                m_eligibleSingles.insert(QString::number(id));
        }
    }

    // Shared-stem groups of a type, one a size; group ids go on from first.
    void shared(TestBank::Builder& bank, int first, int chapter, int type, const QList<int>& sizes)
    {
        int group = first * 10;
        for (int size : sizes) {
            ++group;
            bank.group(group, chapter, type, QStringLiteral("病例%1").arg(group));
            QStringList members;
            for (int k = 0; k < size; ++k) {
                const int id = group * 10 + k;
                bank.question(id, group, QStringLiteral("问%1").arg(id));
                members.append(QString::number(id));
            }
            if (chapter != 3)
                m_eligibleGroups.insert(QString::number(group), members);
        }
    }

    QList<QuestionPtr> draw(const Settings& types)
    {
        return DAO(*m_manager).getTestQ(m_chapters, types);
    }

    // Checks one paper: singles first, then whole groups in table order; the
    // ids of both, in the order drawn.
    void readPaper(const QList<QuestionPtr>& paper, int singles, QStringList& singleIds,
                   QStringList& groupIds)
    {
        ASSERT_GE(paper.size(), singles);
        for (int i = 0; i < singles; ++i) {
            EXPECT_EQ(paper[i]->categoryTypeId, u"1");
            EXPECT_TRUE(m_eligibleSingles.contains(paper[i]->medicalId))
                << paper[i]->medicalId.toStdString();
            EXPECT_EQ(paper[i]->subQuestionText, QStringLiteral("单") + paper[i]->medicalId);
            EXPECT_EQ(paper[i]->answerArray.size(), 3);
            singleIds.append(paper[i]->medicalId);
        }
        for (qsizetype i = singles; i < paper.size();) {
            const QString group = paper[i]->subCategory;
            ASSERT_TRUE(m_eligibleGroups.contains(group)) << group.toStdString();
            const QStringList members = m_eligibleGroups.value(group);
            for (const QString& member : members) {
                ASSERT_LT(i, paper.size()) << "a group comes whole";
                EXPECT_EQ(paper[i]->medicalId, member);
                EXPECT_EQ(paper[i]->subCategory, group);
                EXPECT_EQ(paper[i]->questionText, QStringLiteral("病例") + group);
                EXPECT_EQ(paper[i]->categoryTypeId, u"3");
                ++i;
            }
            groupIds.append(group);
        }
    }

    const Settings m_chapters{{QStringLiteral("1"), QStringLiteral("1")},
                              {QStringLiteral("2"), QStringLiteral("1")},
                              {QStringLiteral("3"), QStringLiteral("0")}};
    QSet<QString> m_eligibleSingles;
    QHash<QString, QStringList> m_eligibleGroups;
};

TEST_P(PaperDrawTest, EveryEligibleQuestionEquallyLikelyNoneTwiceGroupsWhole)
{
    QHash<QString, int> singleDraws, groupDraws;
    for (int round = 0; round < kDraws; ++round) {
        QStringList singles, groups;
        readPaper(draw({{QStringLiteral("1"), QStringLiteral("4")},
                        {QStringLiteral("3"), QStringLiteral("2")}}),
                  4, singles, groups);
        ASSERT_EQ(singles.size(), 4);
        ASSERT_EQ(groups.size(), 2);
        EXPECT_EQ(QSet<QString>(singles.begin(), singles.end()).size(), 4) << "no repeats";
        EXPECT_NE(groups[0], groups[1]) << "no repeats";
        for (const QString& id : std::as_const(singles))
            ++singleDraws[id];
        for (const QString& id : std::as_const(groups))
            ++groupDraws[id];
    }
    // Four of seven singles and two of five groups a paper: each is expected
    // about 171 and 120 times; the bounds sit seven standard deviations out.
    ASSERT_EQ(singleDraws.size(), m_eligibleSingles.size()) << "every single question drawn";
    for (auto it = singleDraws.cbegin(); it != singleDraws.cend(); ++it) {
        std::cout << "question " << it.key().toStdString() << ": " << it.value() << "\n";
        EXPECT_GT(it.value(), 111) << it.key().toStdString();
        EXPECT_LT(it.value(), 231) << it.key().toStdString();
    }
    ASSERT_EQ(groupDraws.size(), m_eligibleGroups.size()) << "every group drawn";
    for (auto it = groupDraws.cbegin(); it != groupDraws.cend(); ++it) {
        std::cout << "group " << it.key().toStdString() << ": " << it.value() << "\n";
        EXPECT_GT(it.value(), 61) << it.key().toStdString();
        EXPECT_LT(it.value(), 179) << it.key().toStdString();
    }
}

TEST_P(PaperDrawTest, AskingMoreThanTheChaptersHoldGivesAllOnce)
{
    QStringList singles, groups;
    const QList<QuestionPtr> paper = draw(
        {{QStringLiteral("1"), QStringLiteral("50")}, {QStringLiteral("3"), QStringLiteral("9")}});
    readPaper(paper, int(m_eligibleSingles.size()), singles, groups);
    EXPECT_EQ(QSet<QString>(singles.begin(), singles.end()), m_eligibleSingles);
    EXPECT_EQ(singles.size(), m_eligibleSingles.size());
    EXPECT_EQ(QSet<QString>(groups.begin(), groups.end()),
              QSet<QString>(m_eligibleGroups.keyBegin(), m_eligibleGroups.keyEnd()));
    EXPECT_EQ(groups.size(), m_eligibleGroups.size());
}

// Publishers' banks may come without any index at all: the draw reads the
// same rows, only slower.
TEST_P(PaperDrawTest, DrawsWithoutAnyIndex)
{
    const QStringList indexes = exec(QStringLiteral("select group_concat(name, ' ') from "
                                                    "sqlite_master where type = 'index' and "
                                                    "name not like 'sqlite_%'"))
                                    .split(u' ', Qt::SkipEmptyParts);
    for (const QString& index : indexes)
        exec(QStringLiteral("drop index %1").arg(index));
    ASSERT_TRUE(exec(QStringLiteral("select count(*) from sqlite_master where type = 'index' "
                                    "and name not like 'sqlite_%'")) == u"0");
    QStringList singles, groups;
    readPaper(draw({{QStringLiteral("1"), QStringLiteral("50")},
                    {QStringLiteral("3"), QStringLiteral("1")}}),
              int(m_eligibleSingles.size()), singles, groups);
    EXPECT_EQ(QSet<QString>(singles.begin(), singles.end()), m_eligibleSingles);
    EXPECT_EQ(groups.size(), 1);
}

TEST_P(PaperDrawTest, RandomPracticeDrawsTwentyDifferentFromTheWholeBank)
{
    const int questions = exec(QStringLiteral("select count(*) from tQue")).toInt();
    ASSERT_GT(questions, 20);
    QSet<QString> seen;
    for (int round = 0; round < 100; ++round) {
        const QList<QuestionPtr> drawn = DAO(*m_manager).randomQuestion();
        ASSERT_EQ(drawn.size(), 20);
        QSet<QString> ids;
        for (const QuestionPtr& question : drawn) {
            ids.insert(question->medicalId);
            EXPECT_EQ(question->answerArray.size(), 3);
            EXPECT_FALSE(question->queTypeName.isEmpty());
        }
        EXPECT_EQ(ids.size(), 20) << "no repeats";
        seen.unite(ids);
    }
    EXPECT_EQ(seen.size(), questions) << "every question can come up";
}

INSTANTIATE_TEST_SUITE_P(Flavours, PaperDrawTest, ::testing::ValuesIn(TestBank::flavours()),
                         TestBank::flavourName);

} // namespace
