/*
 * Checks that the on-disk search index built by SearchIndex gives the same first matches as DAO's
 * full scan, and that it refuses to answer when it cannot be trusted. Each case opens a bank, runs
 * QuestionSearch::firstMatches for every keyword before the index exists, then after
 * SearchIndex::ensure has built it, and compares each result with dao.getQuestionBy(0, keyword).
 * SearchIndex::isCurrent ties the index to the bank file: replacing the bank makes it stale until
 * ensure rebuilds it. candidates() returns no value for a one-character keyword or a stale index,
 * and a list of question ids otherwise.
 */
#include "bank/SearchIndex.h"
#include "bank/DAO.h"
#include "bank/QuestionSearch.h"
#include "tests/support/TestBank.h"
#include "tools/BankSource.h"
#include "tools/SyntheticBank.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

struct SearchCase {
    const char* name;
    BankContent (*content)();
    std::vector<const char*> keywords;
};

BankContent demoBank()
{
    // If the demo bank cannot be read this gives an empty bank, which SetUp's assertion on the
    // question list turns into a failure rather than a test that passes on nothing.
    BankSource::ReadResult demo = BankSource::read(QStringLiteral(ORVANE_DEMO_BANK));
    return demo.content.value_or(BankContent{});
}

BankContent generatedBank()
{
    // A fixed seed keeps the generated bank, and so the keyword hits, the same from run to run.
    return synthesizeBank({.questions = 2000, .chapters = 20, .seed = 7});
}

// Keywords of two characters (exact pairs), longer ones (pairs that may lie
// apart), one character and none (the bank is read), Latin text and words no
// question holds.
const std::vector<SearchCase>& cases()
{
    static const std::vector<SearchCase> all{
        {"demo",
         demoBank,
         {"脏腑", "阴阳", "气血", "治疗", "的是", "下列", "属于", "肝", "A", "不存在的词",
          "血虚证"}},
        {"generated",
         generatedBank,
         {"脏腑", "试题19", "9：下列", "功能的叙述，正确", "阴阳", "的", "Yin", "没有此词"}},
    };
    return all;
}

class SearchIndexTest : public BankTest, public ::testing::WithParamInterface<SearchCase> {
protected:
    void SetUp() override
    {
        const BankContent content = GetParam().content();
        ASSERT_FALSE(content.questions.empty());
        openBank(content, {BankSchema::ColumnTypes::Untyped, false});
        // The index file sits at the path SearchIndex derives from the bank; it does not exist yet
        // when each test starts.
        m_index = SearchIndex::pathFor(m_path);
    }
    QString m_index;
};

TEST_P(SearchIndexTest, FindsWhatTheScanFinds)
{
    DAO dao(*m_manager);
    for (const char* text : GetParam().keywords) {
        const QString keyword = QString::fromUtf8(text);
        // Before any index exists, firstMatches must still agree with the scan, so searching works
        // without the index.
        EXPECT_EQ(QuestionSearch::firstMatches(*m_manager, m_path, keyword),
                  dao.getQuestionBy(0, keyword))
            << "before the index, " << text;
    }
    EXPECT_FALSE(SearchIndex::isCurrent(m_path, m_index));
    ASSERT_TRUE(SearchIndex::ensure(m_path, TestBank::passphrase(), m_index));
    ASSERT_TRUE(SearchIndex::isCurrent(m_path, m_index));
    int found = 0;
    for (const char* text : GetParam().keywords) {
        const QString keyword = QString::fromUtf8(text);
        const QStringList scanned = dao.getQuestionBy(0, keyword);
        found += int(scanned.size());
        EXPECT_EQ(QuestionSearch::firstMatches(*m_manager, m_path, keyword), scanned) << text;
        // Only keywords of two or more characters are expected to be answered from the index; a
        // single character gets no value, as the file test below shows.
        if (keyword.size() >= 2) {
            EXPECT_TRUE(SearchIndex::candidates(m_path, m_index, keyword, 0, 1).has_value())
                << "the index answers " << text;
        }
    }
    // Guards against a keyword list that nothing matches, which would make every comparison above
    // pass trivially.
    EXPECT_GT(found, 0) << "the keywords are found somewhere";
}

INSTANTIATE_TEST_SUITE_P(Banks, SearchIndexTest, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });

class SearchIndexFileTest : public BankTest {};

TEST_F(SearchIndexFileTest, AReplacedBankMakesTheIndexStaleUntilRebuilt)
{
    TestBank::Builder bank;
    bank.chapter(1, QStringLiteral("章")).group(1, 1, 1);
    bank.question(1, 1, QStringLiteral("脏腑辨证")).question(2, 1, QStringLiteral("气血津液"));
    openBank(bank.content);
    const QString index = SearchIndex::pathFor(m_path);
    ASSERT_TRUE(SearchIndex::ensure(m_path, TestBank::passphrase(), index));
    // The fourth argument skips matches: with 脏腑 only in question 1, skipping one leaves an empty
    // list.
    EXPECT_EQ(SearchIndex::candidates(m_path, index, QStringLiteral("脏腑"), 0, 10),
              QStringList{QStringLiteral("1")});
    EXPECT_EQ(SearchIndex::candidates(m_path, index, QStringLiteral("脏腑"), 1, 10), QStringList{});
    // 腑 ends question 1 and 气 starts question 2, yet the pair is not found, so pairs never span
    // two questions.
    EXPECT_EQ(SearchIndex::candidates(m_path, index, QStringLiteral("腑气"), 0, 10), QStringList{});
    EXPECT_FALSE(SearchIndex::candidates(m_path, index, QStringLiteral("脏"), 0, 10).has_value());

    // The connection is closed before the bank file is deleted and written again.
    m_manager.reset();
    bank.question(3, 1, QStringLiteral("五脏六腑与脏腑"));
    QFile::remove(m_path);
    TestBank::write(bank.content, m_path);
    EXPECT_FALSE(SearchIndex::isCurrent(m_path, index));
    // A stale index gives no answer at all instead of answers from the old bank.
    EXPECT_FALSE(SearchIndex::candidates(m_path, index, QStringLiteral("脏腑"), 0, 10).has_value());
    ASSERT_TRUE(SearchIndex::ensure(m_path, TestBank::passphrase(), index));
    // After the rebuild, question 3, which also contains 脏腑, is found along with question 1.
    EXPECT_EQ(SearchIndex::candidates(m_path, index, QStringLiteral("脏腑"), 0, 10),
              (QStringList{QStringLiteral("1"), QStringLiteral("3")}));
    // The rebuild leaves no file with the .part suffix beside the index.
    EXPECT_FALSE(QFileInfo::exists(index + QStringLiteral(".part")));
}

TEST_F(SearchIndexFileTest, NoIndexForABankThatCannotBeRead)
{
    const QString missing = m_dir.filePath(QStringLiteral("none.db"));
    EXPECT_FALSE(
        SearchIndex::ensure(missing, TestBank::passphrase(), SearchIndex::pathFor(missing)));
    QFile junk(m_dir.filePath(QStringLiteral("junk.db")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a database");
    junk.close();
    EXPECT_FALSE(SearchIndex::ensure(junk.fileName(), TestBank::passphrase(),
                                     SearchIndex::pathFor(junk.fileName())));
    // A failed build leaves no index file behind for the unreadable bank.
    EXPECT_FALSE(QFileInfo::exists(SearchIndex::pathFor(junk.fileName())));
}

} // namespace
