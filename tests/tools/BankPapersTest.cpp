/*
 * Tests fixed exam papers through every path that carries them: the JSON source reader and writer,
 * the encrypted database, the spreadsheet import, and the default time and pass-score rules.
 * `kPapersJson` holds four questions (ids 5 to 8) in two top-level chapters and two papers, one
 * with an explicit id and one without. The reader is expected to keep paper order and question
 * order, and writing a parsed bank must reproduce the same text. A database without the paper
 * tables must still read, with no papers.
 */
#include "tools/BankPapers.h"
#include "bank/SqlConnection.h"
#include "tools/BankDatabase.h"
#include "tools/BankSource.h"
#include "tools/sheet/SpreadsheetImport.h"
#include "workspace/Configuration.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Two units (科目) with two questions each and two fixed papers: one of the
// first unit, one across both.
const char kPapersJson[] = R"({"types":[{"id":1,"name":"A1型题"}],"chapters":[
    {"id":1,"name":"基础","children":[{"id":11,"name":"阴阳","groups":[{"id":1,"type":1,
        "questions":[{"id":5,"text":"问一","options":["甲","乙"],"answer":"A"},
                     {"id":6,"text":"问二","options":["甲","乙"],"answer":"B"}]}]}]},
    {"id":2,"name":"临床","groups":[{"id":2,"type":1,
        "questions":[{"id":7,"text":"问三","options":["甲","乙"],"answer":"A"},
                     {"id":8,"text":"问四","options":["甲","乙"],"answer":"B"}]}]}],
  "papers":[{"id":3,"name":"2023年真题","year":2023,"unit":1,"minutes":90,"passScore":1,
             "questions":[6,5]},
            {"name":"模拟卷","questions":[8,5,7]}]})";

// Parse failure is recorded with a non-fatal EXPECT and an empty bank is returned, so callers keep
// going and fail on their own assertions.
BankContent papersBank()
{
    const BankSource::ReadResult source = BankSource::parse(kPapersJson);
    EXPECT_TRUE(source.content) << source.error.toStdString();
    return source.content.value_or(BankContent{});
}

// Paper 3 carries every optional field. The second paper has no id and no year, so it gets the
// lowest free id, "1", and a null year.
TEST(BankPapersTest, SourceReadsPapersInTheirOrderAndWritesThemBack)
{
    const BankContent bank = papersBank();
    ASSERT_EQ(bank.papers.size(), 2u);
    EXPECT_EQ(bank.papers[0].paperId, u"3");
    EXPECT_EQ(bank.papers[0].year, u"2023");
    EXPECT_EQ(bank.papers[0].unitId, u"1");
    EXPECT_EQ(bank.papers[0].minutes, u"90");
    EXPECT_EQ(bank.papers[1].paperId, u"1") << "a fresh id takes a free number";
    EXPECT_TRUE(bank.papers[1].year.isNull());
    // Question order inside a paper is kept as written (8, 5, 7), not sorted.
    EXPECT_EQ(BankPapers::questionsByPaper(bank).value(QStringLiteral("1")),
              (QStringList{QStringLiteral("8"), QStringLiteral("5"), QStringLiteral("7")}));

    // Write, parse, then write again must give identical text; the 5 paper-question links are the
    // 2 of paper 3 plus the 3 of the mock paper.
    const BankSource::ReadResult again = BankSource::parse(BankSource::write(bank));
    ASSERT_TRUE(again.content) << again.error.toStdString();
    EXPECT_EQ(BankSource::write(*again.content), BankSource::write(bank));
    EXPECT_EQ(again.content->paperQuestions.size(), 5u);
}

// Each malformed `papers` shape must be rejected outright, with an error naming the exact path,
// down to the array index.
TEST(BankPapersTest, SourceFaultsNameThePaper)
{
    const std::pair<const char*, const char*> cases[] = {
        {R"({"papers":{"name":"x"}})", "papers: expected an array"},
        {R"({"papers":[{"questions":[1]}]})", "papers[0].name: missing"},
        {R"({"papers":[{"name":"x","questions":[1,"二"]}]})", "papers[0].questions[1]"},
        {R"({"papers":[{"name":"x"}]})", "papers[0].questions: expected an array"},
        {R"({"papers":[{"id":1,"name":"x","questions":[]},{"id":1,"name":"y","questions":[]}]})",
         "papers[1].id: id 1 is used twice"},
    };
    for (const auto& [json, place] : cases) {
        const BankSource::ReadResult result = BankSource::parse(json);
        EXPECT_FALSE(result.content) << json;
        EXPECT_TRUE(result.error.contains(QString::fromUtf8(place))) << result.error.toStdString();
    }
}

// Writes the bank to a database file and reads it back; `write` returns an empty string on
// success, and the round trip is compared through the JSON writer.
TEST(BankPapersTest, TablesAreWrittenAndReadAndABankWithoutThemReadsNoPapers)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bank.db"));
    const BankContent bank = papersBank();
    ASSERT_EQ(BankDatabase::write(bank, path, Configuration::bankPassphrase()), QString());
    const BankDatabase::ReadResult read = BankDatabase::read(path, Configuration::bankPassphrase());
    ASSERT_TRUE(read.content) << read.error.toStdString();
    EXPECT_EQ(BankSource::write(*read.content).toStdString(),
              BankSource::write(bank).toStdString());

    {
        // The connection lives only inside this block, so it is released before the file is read
        // again.
        std::unique_ptr<SqlConnection> db =
            SqlConnection::open(path, Configuration::bankPassphrase());
        ASSERT_TRUE(db);
        // Dropping both paper tables imitates a database written without papers.
        ASSERT_TRUE(db->executeUpdate(QStringLiteral("drop table tPaperQue")));
        ASSERT_TRUE(db->executeUpdate(QStringLiteral("drop table tPaper")));
    }
    // Reading still succeeds: the papers come back empty while all 4 questions remain.
    const BankDatabase::ReadResult older =
        BankDatabase::read(path, Configuration::bankPassphrase());
    ASSERT_TRUE(older.content) << older.error.toStdString();
    EXPECT_TRUE(older.content->papers.empty());
    EXPECT_EQ(older.content->questions.size(), 4u);
}

// One CSV, read by `SpreadsheetImport::importFile`, whose paper and year columns are turned into
// papers in the order they first appear.
TEST(BankPapersTest, SpreadsheetPaperColumnMakesPapersInRowOrder)
{
    QTemporaryDir dir;
    QFile csv(dir.filePath(QStringLiteral("q.csv")));
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
    // Row 7's year "去年" is not a year and is refused on its own. Row 3's empty year leaves the
    // year set by row 2, "2022年", which is stored as "2022". Row 5 has no paper and joins none.
    csv.write("题型,章节,题干,A,B,答案,试卷,年份\n"
              "A1型题,基础>阴阳,问一,甲,乙,A,2022年真题,2022年\n"
              "A1型题,临床,问二,甲,乙,B,模拟卷,\n"
              "A1型题,基础>五行,问三,甲,乙,A,2022年真题,\n"
              "A1型题,临床,问四,甲,乙,B,,\n"
              "A1型题,基础,问五,甲,乙,A,模拟卷,\n"
              "A1型题,临床,问六,甲,乙,B,模拟卷,去年\n");
    csv.close();
    const SpreadsheetImport::Result result = SpreadsheetImport::importFile(csv.fileName());
    ASSERT_TRUE(result.content);
    // Rows count the header as row 1, so the sixth question is row 7.
    ASSERT_EQ(result.report.refusals().size(), 1);
    EXPECT_EQ(result.report.refusals().front().row, 7);
    EXPECT_EQ(result.report.refusals().front().column, u"年份");
    const BankContent& bank = *result.content;
    // Looks up the id the import gave a question, by its text; an empty string means it was not
    // found.
    const auto questionId = [&](const char* text) {
        for (const QuestionRow& q : bank.questions) {
            if (q.queText == QString::fromUtf8(text))
                return q.queId;
        }
        return QString();
    };
    const auto chapterId = [&](const char* name) {
        for (const ChapterRow& c : bank.chapters) {
            if (c.cateName == QString::fromUtf8(name))
                return c.cateId;
        }
        return QString();
    };
    // "2022年真题" appears first (row 2), so it is paper 0, and "模拟卷" is paper 1.
    ASSERT_EQ(bank.papers.size(), 2u);
    const PaperRow& past = bank.papers[0];
    EXPECT_EQ(past.name, QStringLiteral("2022年真题"));
    EXPECT_EQ(past.year, u"2022");
    // 问一 sits under 基础>阴阳 and 问三 under 基础>五行, so both share the top-level chapter 基础, which
    // becomes the paper's unit.
    EXPECT_EQ(past.unitId, chapterId("基础")) << "both questions are of one top-level chapter";
    // Minutes and pass score follow the paper's 2 questions; the pass score 2 matches
    // `defaultPassScore` rounding 2 × 0.6 = 1.2 up.
    EXPECT_EQ(past.minutes, QString::number(BankPapers::defaultMinutes(2)));
    EXPECT_EQ(past.passScore, u"2");
    const PaperRow& mock = bank.papers[1];
    EXPECT_TRUE(mock.unitId.isEmpty()) << "its questions are of two units";
    EXPECT_TRUE(mock.year.isNull());
    // The refused row 7 adds no question to 模拟卷, which holds only 问二 and 问五, in row order.
    const QHash<QString, QStringList> questions = BankPapers::questionsByPaper(bank);
    EXPECT_EQ(questions.value(past.paperId), (QStringList{questionId("问一"), questionId("问三")}));
    EXPECT_EQ(questions.value(mock.paperId), (QStringList{questionId("问二"), questionId("问五")}));
}

TEST(BankPapersTest, DefaultTimeAndPassScoreFollowTheLength)
{
    // About 1.25 minutes per question, rounded up and capped at 150: 60 gives 75, 1 gives 2 (from
    // 1.25), and 300 would give 375 but stops at 150.
    EXPECT_EQ(BankPapers::defaultMinutes(120), 150);
    EXPECT_EQ(BankPapers::defaultMinutes(300), 150);
    EXPECT_EQ(BankPapers::defaultMinutes(60), 75);
    EXPECT_EQ(BankPapers::defaultMinutes(1), 2);
    // 60% of the question count, rounded up: 120 gives 72, and 7 gives 4.2, which becomes 5.
    EXPECT_EQ(BankPapers::defaultPassScore(120), 72);
    EXPECT_EQ(BankPapers::defaultPassScore(7), 5);
}

} // namespace
