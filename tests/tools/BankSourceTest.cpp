/*
 * Checks the JSON bank source reader: a table of malformed documents must each fail with no
 * content and a message naming the path of the faulty field. One document shows how missing ids,
 * orders and option names are filled in. Another sends point tags through parse, the encrypted
 * database and back to JSON. Every test calls BankSource::parse directly. The round trip also
 * needs BankDatabase and the configured passphrase, and relies on write giving a document that
 * parses back to the same rows and writes the same bytes again.
 */
#include "tools/BankSource.h"
#include "tools/BankDatabase.h"
#include "workspace/Configuration.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// One table row: the gtest parameter name, the document to parse, and the fragment the error text
// must contain.
struct InvalidSource {
    const char* name;
    const char* json;
    const char* place; // expected in the message
};

// gtest finds this overload by argument lookup in the same namespace and uses it to print a
// failing parameter, so the report shows the case name and the expected fragment instead of raw
// bytes.
void PrintTo(const InvalidSource& c, std::ostream* out)
{
    *out << c.name << " (message names \"" << c.place << "\")";
}

class InvalidSourceTest : public ::testing::TestWithParam<InvalidSource> {};

TEST_P(InvalidSourceTest, NamesThePlaceOfTheFault)
{
    // The images folder holds only ok.png and is passed as the picture root, so picture references
    // are checked against a real folder that lacks gone.png.
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath(QStringLiteral("images")));
    // Opening for writing creates the empty file; the temporary QFile closes it at the end of the
    // statement.
    QFile(dir.filePath(QStringLiteral("images/ok.png"))).open(QIODevice::WriteOnly);
    const BankSource::ReadResult result =
        BankSource::parse(GetParam().json, dir.filePath(QStringLiteral("images")));
    // A fault must leave content empty, and the message must contain the row's fragment; the whole
    // message is printed when it doesn't.
    EXPECT_FALSE(result.content.has_value());
    EXPECT_TRUE(result.error.contains(QString::fromUtf8(GetParam().place)))
        << result.error.toStdString();
}

// The last argument names each instance after its row, so row names must be valid gtest names. The
// syntax row puts the trailing comma on the second line of the document. The duplicate-id row
// gives 5 once as a number and once as text, so ids are compared by value. The option row has 18
// plain texts to pass the 17 limit, and the picture rows cover a missing file and a path climbing
// out of images/.
INSTANTIATE_TEST_SUITE_P(
    Table, InvalidSourceTest,
    ::testing::Values(
        InvalidSource{"syntax", "{\"chapters\": [\n  {\"name\": \"a\",}\n]}", "line 2"},
        InvalidSource{"not_an_object", "[1, 2]", "JSON object"},
        InvalidSource{"chapter_without_name", R"({"chapters":[{"id":1}]})",
                      "chapters[0].name: missing"},
        InvalidSource{"nested_chapter_without_name",
                      R"({"chapters":[{"name":"a","children":[{"name":"b"},{"ord":2}]}]})",
                      "chapters[0].children[1].name"},
        InvalidSource{"group_without_type",
                      R"({"chapters":[{"name":"a","groups":[{"questions":[]}]}]})",
                      "chapters[0].groups[0].type: missing"},
        InvalidSource{"type_not_a_number",
                      R"({"chapters":[{"name":"a","groups":[{"type":"A1","questions":[]}]}]})",
                      "groups[0].type: expected a whole number"},
        InvalidSource{
            "question_without_text",
            R"({"chapters":[{"name":"a","groups":[{"type":1,"questions":[{"answer":"A"}]}]}]})",
            "questions[0].text: missing"},
        InvalidSource{
            "duplicate_question_id",
            R"({"chapters":[{"name":"a","groups":[{"type":1,"questions":[{"id":5,"text":"x"},{"id":"5","text":"y"}]}]}]})",
            "questions[1].id: id 5 is used twice"},
        InvalidSource{
            "bad_option",
            R"({"chapters":[{"name":"a","groups":[{"type":1,"questions":[{"text":"x","options":[true]}]}]}]})",
            "options[0]: expected a text or an object"},
        InvalidSource{
            "eighteen_unnamed_options",
            R"({"chapters":[{"name":"a","groups":[{"type":1,"questions":[{"text":"x","options":["1","2","3","4","5","6","7","8","9","10","11","12","13","14","15","16","17","18"]}]}]}]})",
            "options[17]: more than 17 options"},
        InvalidSource{
            "missing_picture",
            R"({"chapters":[{"name":"a","groups":[{"type":1,"questions":[{"text":"see [gone.png]"}]}]}]})",
            "questions[0].text: picture \"gone.png\" is not in images/"},
        InvalidSource{
            "picture_outside",
            R"({"chapters":[{"name":"a","groups":[{"type":1,"stem":"[../secret.png]","questions":[]}]}]})",
            "groups[0].stem: picture \"../secret.png\" points outside"},
        InvalidSource{
            "point_not_a_text",
            R"({"chapters":[{"name":"a","groups":[{"type":1,"questions":[{"text":"x","points":["y",2]}]}]}]})",
            "questions[0].points[1]: expected a text"},
        InvalidSource{"types_not_an_array", R"({"types":{"1":"A1"}})", "types: expected an array"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BankSourceTest, FillsIdsAndOrdersThatAreLeftOut)
{
    const char* json = R"({"chapters":[
        {"name":"上","children":[{"name":"甲"},{"id":2,"name":"乙","groups":[
            {"type":3,"stem":"共用","questions":[{"text":"一"},{"text":"二","ord":9}]},
            {"type":1,"questions":[{"id":1,"text":"三","options":["x",{"name":"Z","text":"y"}]}]}]}]}]})";
    // No images folder is passed; this document refers to no pictures.
    const BankSource::ReadResult result = BankSource::parse(json);
    ASSERT_TRUE(result.content) << result.error.toStdString();
    const BankContent& bank = *result.content;
    // Chapters are flattened parent before children, so the rows are 上, 甲, 乙.
    ASSERT_EQ(bank.chapters.size(), 3u);
    // Given ids are kept; the others take free numbers.
    EXPECT_EQ(bank.chapters[0].cateId, u"1");
    // faid 0 marks a top-level chapter, and each child carries its parent's id.
    EXPECT_EQ(bank.chapters[0].faid, u"0");
    EXPECT_EQ(bank.chapters[1].cateName, u"甲");
    // 甲 takes 3, not 2, because 乙 claims 2 even though it comes later in the document, so given
    // ids are reserved before free ones are handed out.
    EXPECT_EQ(bank.chapters[1].cateId, u"3");
    EXPECT_EQ(bank.chapters[1].faid, u"1");
    // ord counts from 1 among siblings.
    EXPECT_EQ(bank.chapters[1].ord, u"1");
    EXPECT_EQ(bank.chapters[2].cateId, u"2");
    EXPECT_EQ(bank.chapters[2].faid, u"1");
    EXPECT_EQ(bank.chapters[2].ord, u"2");
    EXPECT_EQ(bank.groups[0].cateId, u"2");
    ASSERT_EQ(bank.questions.size(), 3u);
    // The two questions without ids take 2 and 3 in document order, skipping the 1 given to 三.
    EXPECT_EQ(bank.questions[0].queId, u"2");
    EXPECT_EQ(bank.questions[1].queId, u"3");
    EXPECT_EQ(bank.questions[2].queId, u"1");
    EXPECT_EQ(bank.questions[1].ord, u"9");
    // 三 has no ord and gets 3 from being the third question, unaffected by the 9 given to the one
    // before it.
    EXPECT_EQ(bank.questions[2].ord, u"3");
    EXPECT_TRUE(bank.questions[0].userStatus.isNull());
    EXPECT_TRUE(bank.questions[0].answer.isNull());
    ASSERT_EQ(bank.options.size(), 2u);
    // The plain-text option "x" is named A; the object option keeps its own name Z.
    EXPECT_EQ(bank.options[0].optName, u"A");
    EXPECT_EQ(bank.options[1].optName, u"Z");
    EXPECT_EQ(bank.groups[0].publicQueText, u"共用");
    // A group without a stem gets a null shared text, not an empty one.
    EXPECT_TRUE(bank.groups[1].publicQueText.isNull());
}

TEST(BankSourceTest, PointsTravelThroughDocumentAndBankFile)
{
    const char* json = R"({"chapters":[{"name":"上","groups":[{"type":1,"questions":[
        {"id":1,"text":"一","points":["阴阳学说","五行学说"]},
        {"id":2,"text":"二"},
        {"id":3,"text":"三","points":["脏腑"]}]}]}]})";
    const BankSource::ReadResult read = BankSource::parse(json);
    ASSERT_TRUE(read.content) << read.error.toStdString();
    // Flattens each point row to queId:point#ord, so owner, text and numbering are compared as one
    // list.
    const auto tags = [](const BankContent& bank) {
        QStringList out;
        for (const PointRow& p : bank.points)
            out.append(p.queId + u':' + p.point + u'#' + p.ord);
        return out;
    };
    // ord restarts at 1 for each question's tags.
    const QStringList expected{QStringLiteral("1:阴阳学说#1"), QStringLiteral("1:五行学说#2"),
                               QStringLiteral("3:脏腑#1")};
    EXPECT_EQ(tags(*read.content), expected);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bank.db"));
    // An empty string means the write succeeded.
    ASSERT_EQ(BankDatabase::write(*read.content, path, Configuration::bankPassphrase()), QString());
    const BankDatabase::ReadResult stored =
        BankDatabase::read(path, Configuration::bankPassphrase());
    ASSERT_TRUE(stored.content) << stored.error.toStdString();
    EXPECT_EQ(tags(*stored.content), expected);

    const QByteArray document = BankSource::write(*stored.content);
    const BankSource::ReadResult again = BankSource::parse(document);
    ASSERT_TRUE(again.content);
    EXPECT_EQ(tags(*again.content), expected);
    // Writing the reparsed content gives the same bytes, so the document form is stable under
    // repeated round trips.
    EXPECT_EQ(BankSource::write(*again.content), document);
    // Only questions 1 and 3 have tags, so question 2 must not emit an empty points key.
    EXPECT_EQ(document.count("\"points\""), 2) << "a question without tags writes none";
}

} // namespace
