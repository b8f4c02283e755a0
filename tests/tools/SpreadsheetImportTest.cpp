/*
 * Tests that SpreadsheetImport turns spreadsheet rows into a BankContent and reports what it could
 * not take. A CSV fixture is written into a temporary folder and imported as UTF-8, as GB18030
 * and, when soffice is on the path, as LibreOffice-made xlsx and ods workbooks, all checked
 * against the same expected bank by expectFixtureBank. A table of single bad rows goes through
 * importSheets, and each case checks the refusal's row, column and reason. Further tests cover
 * header aliases with a title row, knowledge-point tags, merged cells written with libxlsxwriter,
 * and a header that lacks required columns.
 */
#include "tools/sheet/SpreadsheetImport.h"
#include "tools/BankSource.h"
#include "tools/sheet/SpreadsheetReader.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <xlsxwriter.h>

namespace {

using Rows = std::vector<QStringList>;

// Wraps rows into a SheetGrid named after a sheet, copying each QStringList cell by cell, so tests
// can call importSheets without writing a file; the first row given is whatever the caller puts
// first, usually a header.
SheetGrid grid(const QString& name, const Rows& rows)
{
    SheetGrid sheet{name, {}};
    for (const QStringList& row : rows)
        sheet.rows.emplace_back(row.begin(), row.end());
    return sheet;
}

// Thirteen column names in the order row() fills its cells, so a change to either must keep the
// two aligned.
const QStringList kHeader{QStringLiteral("题型"),  QStringLiteral("章节"),  QStringLiteral("病例"),
                          QStringLiteral("题干"),  QStringLiteral("选项A"), QStringLiteral("选项B"),
                          QStringLiteral("选项C"), QStringLiteral("选项D"), QStringLiteral("选项E"),
                          QStringLiteral("答案"),  QStringLiteral("解析"),  QStringLiteral("图片"),
                          QStringLiteral("编号")};

// A question row under kHeader.
QStringList row(const QString& type, const QString& stem, const QString& answer,
                const QStringList& options = {QStringLiteral("甲"), QStringLiteral("乙"),
                                              QStringLiteral("丙"), QStringLiteral("丁"),
                                              QStringLiteral("戊")},
                const QString& caseText = {}, const QString& picture = {}, const QString& id = {})
{
    // Every row() question lands in the same two-level chapter; options.value(o) yields an empty
    // string past the end of the list, so {"甲"} fills only 选项A and QStringList() leaves all five
    // option cells blank.
    QStringList cells{type, QStringLiteral("基础>阴阳"), caseText, stem};
    for (int o = 0; o < 5; ++o)
        cells.append(options.value(o));
    // The analysis is fixed and picture and id close the row, giving thirteen cells to match
    // kHeader.
    cells << answer << QStringLiteral("解析") << picture << id;
    return cells;
}

// The fixture: a case group whose stem spans two lines, the kinds of keys
// people type, a picture, a second chapter level and quotes in a cell.
const char kFixtureCsv[] =
    "题型,章节,病例,题干,选项A,选项B,选项C,选项D,选项E,答案,解析,图片\n"
    "A1型题,中医基础>阴阳,,\"“阴平阳秘”出自\",素问,灵枢,难经,伤寒论,金匮要略,a,出自《素问》,\n"
    "A3型题,中医基础>阴阳,\"患者，男，52岁。\n咳嗽三月。\",本病诊断为,内伤咳嗽,外感咳嗽,肺痨,肺痈,"
    "哮病,A,病程三月,\n"
    "A3型题,中医基础>阴阳,,其证候是,风寒犯肺,痰热壅肺,肺阴亏虚,燥邪犯肺,痰湿蕴肺,E,痰湿,\n"
    "X型题,中医基础>五行,,属于五行的是,木,火,风,土,雷,ABD,木火土金水,taiji.png\n"
    "填空题,中医诊断>望诊,,心开窍于____，其华在____。,,,,,,舌|面,心之华,\n"
    "问答题,中医诊断>望诊,,简述望神。,,,,,,得神、失神、假神,望神要点,\n";

// Checks the bank every fixture import must give: chapter paths split on > into parent and child
// chapters, five in all, with the child's faid pointing at its parent; the two A3 rows share one
// group, so six questions make five groups; keys are normalised, so a becomes A, ABD becomes A,B,D
// and 舌|面 becomes 舌‖面; the 图片 cell is appended to the stem in brackets; the four choice questions
// with five options each give 20 options.
void expectFixtureBank(const BankContent& bank)
{
    ASSERT_EQ(bank.questions.size(), 6u);
    ASSERT_EQ(bank.chapters.size(), 5u);
    EXPECT_EQ(bank.chapters[0].cateName, QStringLiteral("中医基础"));
    EXPECT_EQ(bank.chapters[1].cateName, QStringLiteral("阴阳"));
    EXPECT_EQ(bank.chapters[1].faid, bank.chapters[0].cateId);
    ASSERT_EQ(bank.groups.size(), 5u) << "the two A3 rows are one case";
    EXPECT_EQ(bank.groups[1].queTypeId, u"3");
    EXPECT_EQ(bank.groups[1].publicQueText, QStringLiteral("患者，男，52岁。\n咳嗽三月。"));
    // Sharing cateListId is how the second A3 question is tied to the case group of the first.
    EXPECT_EQ(bank.questions[1].cateListId, bank.questions[2].cateListId);
    EXPECT_EQ(bank.questions[0].queText, QStringLiteral("“阴平阳秘”出自"));
    EXPECT_EQ(bank.questions[0].answer, u"A");
    EXPECT_EQ(bank.questions[3].answer, u"A,B,D");
    EXPECT_EQ(bank.questions[3].queText, QStringLiteral("属于五行的是[taiji.png]"));
    EXPECT_EQ(bank.questions[4].answer, QStringLiteral("舌‖面"));
    EXPECT_EQ(bank.questions[5].answer, QStringLiteral("得神、失神、假神"));
    EXPECT_EQ(bank.options.size(), 20u);
    ASSERT_EQ(bank.types.size(), 5u);
    EXPECT_EQ(bank.types[0].queTypeName, QStringLiteral("A1型题"));
    ASSERT_EQ(bank.images.size(), 1u);
    EXPECT_EQ(bank.images[0].name, u"taiji.png");
}

// Each test gets a fresh temporary folder with images/taiji.png in it, so the X row's picture is
// found beside any CSV that writeCsv puts there.
class FixtureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir().mkpath(m_dir.filePath(QStringLiteral("images")));
        QFile picture(m_dir.filePath(QStringLiteral("images/taiji.png")));
        ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
        // Only the file's presence and name are checked by these tests, so a few bytes are enough.
        picture.write("\x89PNG");
    }
    // Uses EXPECT rather than ASSERT because gtest's ASSERT macros can only be used in functions
    // returning void; on a failed open the test still fails and the returned path names a missing
    // or empty file.
    QString writeCsv(const QString& name, const QByteArray& bytes)
    {
        QFile file(m_dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }
    // Removed with all its files when the test object is destroyed.
    QTemporaryDir m_dir;
};

TEST_F(FixtureTest, Utf8CsvImports)
{
    const auto result =
        SpreadsheetImport::importFile(writeCsv(QStringLiteral("q.csv"), kFixtureCsv));
    // An empty report means no notes and no refusals: a plain UTF-8 file must import without a
    // single remark.
    EXPECT_TRUE(result.report.lines().isEmpty()) << result.report.lines().join(u'\n').toStdString();
    ASSERT_TRUE(result.content);
    expectFixtureBank(*result.content);
}

TEST_F(FixtureTest, Gb18030CsvImportsAsTheSameBank)
{
    QStringEncoder gb18030("GB18030");
    ASSERT_TRUE(gb18030.isValid());
    const QByteArray bytes = gb18030.encode(QString::fromUtf8(kFixtureCsv));
    // If encoding left the bytes unchanged, the test could not tell a GB18030 read from a UTF-8
    // read.
    ASSERT_NE(bytes, QByteArray(kFixtureCsv)) << "the fixture's Chinese differs between encodings";
    QString encoding;
    // A non-null result means the bytes were converted; the detected encoding is reported through
    // the pointer.
    EXPECT_FALSE(SpreadsheetReader::csvAsUtf8(bytes, &encoding).isNull());
    EXPECT_EQ(encoding, u"GB18030");

    const auto result = SpreadsheetImport::importFile(writeCsv(QStringLiteral("gb.csv"), bytes));
    ASSERT_TRUE(result.content) << result.report.lines().join(u'\n').toStdString();
    // Reading a non-UTF-8 file is a note, not a refusal, and the note names the file and the
    // encoding used.
    EXPECT_EQ(result.report.notes(),
              QStringList{QStringLiteral("“gb.csv”不是 UTF-8 文本，按 GB18030 编码读取")});
    expectFixtureBank(*result.content);
    const auto utf8 = SpreadsheetImport::importFile(writeCsv(QStringLiteral("u.csv"), kFixtureCsv));
    // Comparing the written source text of both imports shows the two banks are identical in every
    // field, not only in those expectFixtureBank checks.
    EXPECT_EQ(BankSource::write(*result.content), BankSource::write(*utf8.content));
}

TEST(CsvEncodingTest, BytesThatAreNeitherEncodingAreRefused)
{
    QString encoding;
    // A valid UTF-8 input comes back without its first three bytes and otherwise unchanged,
    // reported as UTF-8.
    EXPECT_EQ(SpreadsheetReader::csvAsUtf8("\xEF\xBB\xBF\xE4\xB8\xAD", &encoding), "\xE4\xB8\xAD");
    EXPECT_EQ(encoding, u"UTF-8");
    // Bytes that decode as neither encoding give a null array, which callers take as refusal.
    EXPECT_TRUE(SpreadsheetReader::csvAsUtf8("\x81\x30\xFF", &encoding).isNull());
}

// Workbooks made by LibreOffice itself from the CSV fixture.
class LibreOfficeWorkbookTest : public FixtureTest,
                                public ::testing::WithParamInterface<const char*> {};

// Converts the fixture CSV with LibreOffice and expects the workbook to import exactly as the CSV
// does, with an empty report.
TEST_P(LibreOfficeWorkbookTest, ImportsAsTheCsvDoes)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        GTEST_SKIP() << "soffice is not installed (Debian package libreoffice-calc-nogui, "
                        "installed by scripts/install-deps.sh): no LibreOffice workbook to read";
    const QString csv = writeCsv(QStringLiteral("q.csv"), kFixtureCsv);
    // The parameter serves both as the --convert-to format and as the extension of the file
    // LibreOffice writes into the output folder.
    const QString format = QString::fromLatin1(GetParam());
    const QString workbook = m_dir.filePath(QStringLiteral("q.") + format);
    // LibreOffice may end its first start in a new profile by asking to be
    // started again (exit code 81) without converting: the second start does.
    QString errors;
    // At most two starts, and none after the workbook appears, so a first start that converts at
    // once is not repeated.
    for (int start = 0; start < 2 && !QFile::exists(workbook); ++start) {
        QProcess convert;
        // The -env:UserInstallation argument keeps LibreOffice's profile inside the temporary
        // folder, so every run starts from a new profile there.
        convert.start(soffice,
                      {QStringLiteral("-env:UserInstallation=file://") +
                           m_dir.filePath(QStringLiteral("profile")),
                       QStringLiteral("--headless"), QStringLiteral("--infilter=CSV:44,34,76,1"),
                       QStringLiteral("--convert-to"), format, QStringLiteral("--outdir"),
                       m_dir.path(), csv});
        // A conversion that has not finished after 180 seconds fails the test here.
        ASSERT_TRUE(convert.waitForFinished(180000));
        // Exit code and standard error of every start are gathered, so a missing workbook shows
        // what each attempt said.
        errors += QStringLiteral("exit code %1: ").arg(convert.exitCode()) +
                  QString::fromLocal8Bit(convert.readAllStandardError());
    }
    ASSERT_TRUE(QFile::exists(workbook)) << errors.toStdString();

    const auto result = SpreadsheetImport::importFile(workbook);
    EXPECT_TRUE(result.report.lines().isEmpty()) << result.report.lines().join(u'\n').toStdString();
    ASSERT_TRUE(result.content);
    expectFixtureBank(*result.content);
}

// The name generator makes the test names end in xlsx and ods.
INSTANTIATE_TEST_SUITE_P(Formats, LibreOfficeWorkbookTest, ::testing::Values("xlsx", "ods"),
                         [](const auto& info) { return std::string(info.param); });

// One case of the refusal table, run by NamesRowColumnAndReason.
struct RefusedRow {
    const char* name;
    Rows rows;          // under kHeader; the last row is the one refused
    const char* column; // the column named, empty for the row as a whole
    const char* reason; // part of the reason
};

// gtest prints a parameter through a PrintTo found next to its type, so failures show the case
// name instead of raw bytes.
void PrintTo(const RefusedRow& c, std::ostream* out)
{
    *out << c.name;
}

class RefusedRowTest : public ::testing::TestWithParam<RefusedRow> {};

// Prepends kHeader to a case's rows, imports them, and expects exactly one refusal, on the last
// row, naming the expected column and containing the expected reason.
TEST_P(RefusedRowTest, NamesRowColumnAndReason)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath(QStringLiteral("images")));
    // An empty images/ok.png makes the picture folder exist, so the picture cases fail only for
    // gone.png and for a path leaving the folder.
    QFile(dir.filePath(QStringLiteral("images/ok.png"))).open(QIODevice::WriteOnly);
    Rows rows{kHeader};
    rows.insert(rows.end(), GetParam().rows.begin(), GetParam().rows.end());
    const auto result = SpreadsheetImport::importSheets({grid(QStringLiteral("试题"), rows)},
                                                        dir.filePath(QStringLiteral("images")));
    ASSERT_TRUE(result.content);
    ASSERT_EQ(result.report.refusals().size(), 1)
        << result.report.lines().join(u'\n').toStdString();
    const ImportReport::Refusal& refusal = result.report.refusals().first();
    // The header is row 1, so the last case row is row rows.size(); with id_used_twice that is row
    // 3, while its reason names row 2 as the first use of the id.
    EXPECT_EQ(refusal.row, int(rows.size())) << "rows counted as the spreadsheet shows them";
    EXPECT_EQ(refusal.column, QString::fromUtf8(GetParam().column));
    EXPECT_TRUE(refusal.reason.contains(QString::fromUtf8(GetParam().reason)))
        << refusal.reason.toStdString();
    // Content exists even when the only row is refused, holding zero questions; with id_used_twice
    // the first row still gives one question.
    EXPECT_EQ(result.content->questions.size(), GetParam().rows.size() - 1)
        << "every other row is taken";
    EXPECT_TRUE(result.report.anyRefused());
    // Refusals lead the report's lines, and each begins with the row as 第N行.
    EXPECT_TRUE(
        result.report.lines().first().startsWith(QStringLiteral("第%1行").arg(rows.size())));
}

const QString A1 = QStringLiteral("A1型题");

// Notes on cases: option_gap leaves 选项C blank between filled options, while 选项E is blank too and
// is not refused; blanks_and_key_parts_differ has two blanks in the stem against a one-part key;
// picture_outside puts the reference in the stem's brackets, so 题干 is named; case_without_text is
// an A3 row with no case above it, unlike the fixture's second A3 row that joins the preceding
// case.
INSTANTIATE_TEST_SUITE_P(
    Table, RefusedRowTest,
    ::testing::Values(
        RefusedRow{"empty_stem", {row(A1, QString(), QStringLiteral("A"))}, "题干", "题干是空的"},
        RefusedRow{"unknown_type",
                   {row(QStringLiteral("判断题"), QStringLiteral("问"), QStringLiteral("A"))},
                   "题型",
                   "不认识题型“判断题”"},
        RefusedRow{"empty_type",
                   {row(QString(), QStringLiteral("问"), QStringLiteral("A"))},
                   "题型",
                   "题型是空的"},
        RefusedRow{"key_past_the_options",
                   {row(A1, QStringLiteral("问"), QStringLiteral("F"))},
                   "答案",
                   "F没有对应的选项"},
        RefusedRow{"key_not_letters",
                   {row(A1, QStringLiteral("问"), QStringLiteral("甲"))},
                   "答案",
                   "不是选项字母"},
        RefusedRow{"several_keys_on_single_choice",
                   {row(A1, QStringLiteral("问"), QStringLiteral("A、C"))},
                   "答案",
                   "A1型题只有一个正确答案"},
        RefusedRow{"choice_without_options",
                   {row(A1, QStringLiteral("问"), QStringLiteral("A"), QStringList())},
                   "选项A",
                   "选择题没有选项"},
        RefusedRow{
            "option_gap",
            {row(A1, QStringLiteral("问"), QStringLiteral("A"),
                 {QStringLiteral("甲"), QStringLiteral("乙"), QString(), QStringLiteral("丁")})},
            "选项C",
            "选项C是空的"},
        RefusedRow{"blanks_and_key_parts_differ",
                   {row(QStringLiteral("填空题"), QStringLiteral("__与__"), QStringLiteral("阴"),
                        QStringList())},
                   "答案",
                   "题干有2个空"},
        RefusedRow{
            "written_answer_missing",
            {row(QStringLiteral("问答题"), QStringLiteral("简述"), QString(), QStringList())},
            "答案",
            "答案是空的"},
        RefusedRow{"missing_picture",
                   {row(A1, QStringLiteral("问"), QStringLiteral("A"), {QStringLiteral("甲")}, {},
                        QStringLiteral("gone.png"))},
                   "图片",
                   "图片“gone.png”不在图片文件夹"},
        RefusedRow{"picture_outside",
                   {row(A1, QStringLiteral("问[../secret.png]"), QStringLiteral("A"),
                        {QStringLiteral("甲")})},
                   "题干",
                   "指向图片文件夹之外"},
        RefusedRow{"case_without_text",
                   {row(QStringLiteral("A3型题"), QStringLiteral("问"), QStringLiteral("A"))},
                   "病例",
                   "A3型题要有病例"},
        RefusedRow{"case_on_a_single_question",
                   {row(A1, QStringLiteral("问"), QStringLiteral("A"), {QStringLiteral("甲")},
                        QStringLiteral("患者"))},
                   "病例",
                   "病例只用于A3、A4、B1型题"},
        RefusedRow{"id_used_twice",
                   {row(A1, QStringLiteral("问一"), QStringLiteral("A"), {QStringLiteral("甲")}, {},
                        {}, QStringLiteral("7")),
                    row(A1, QStringLiteral("问二"), QStringLiteral("A"), {QStringLiteral("甲")}, {},
                        {}, QStringLiteral("7"))},
                   "编号",
                   "编号7与第2行重复"}),
    [](const auto& info) { return std::string(info.param.name); });

// A chapter of only a separator and spaces has no name at any level and is refused as empty; no
// picture folder is given because none is referenced.
TEST(SpreadsheetImportTest, EmptyChapterIsRefused)
{
    QStringList cells = row(A1, QStringLiteral("问"), QStringLiteral("A"));
    // Index 1 is 章节 in kHeader.
    cells[1] = QStringLiteral(" > ");
    const auto result =
        SpreadsheetImport::importSheets({grid(QStringLiteral("试题"), {kHeader, cells})}, {});
    ASSERT_EQ(result.report.refusals().size(), 1);
    EXPECT_EQ(result.report.refusals().first().reason, QStringLiteral("章节是空的"));
}

// The first row is a title and is skipped until the header is found; 类型, 题目, 正确答案, 答案解析 and 共用题干
// stand for the usual columns, 一级章节 and 二级章节 give a chapter path, and A3 and B型题 are read as type
// names.
TEST(SpreadsheetImportTest, ReadsAliasesLevelsAndCasesAsSchoolsWriteThem)
{
    // A title row above the header, aliases, one column a chapter level, a B1
    // case without a stem of its own and an A3 case written on its first row only.
    const Rows rows{
        {QStringLiteral("2024 年题库")},
        {QStringLiteral("类型"), QStringLiteral("一级章节"), QStringLiteral("二级章节"),
         QStringLiteral("题目"), QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
         QStringLiteral("正确答案"), QStringLiteral("答案解析"), QStringLiteral("共用题干"),
         QStringLiteral("分值"), QStringLiteral("备注")},
        {QStringLiteral("B型题"), QStringLiteral("方剂"), QStringLiteral("解表剂"),
         QStringLiteral("无汗而喘"), QStringLiteral("麻黄汤"), QStringLiteral("桂枝汤"),
         QStringLiteral("银翘散"), QStringLiteral("a"), QStringLiteral("表实")},
        {QStringLiteral("B型题"), QStringLiteral("方剂"), QStringLiteral("解表剂"),
         QStringLiteral("汗出恶风"), QStringLiteral("麻黄汤"), QStringLiteral("桂枝汤"),
         QStringLiteral("银翘散"), QStringLiteral("Ｂ"), QStringLiteral("表虚")},
        {QStringLiteral("A3"), QStringLiteral("方剂"), QString(), QStringLiteral("诊断"),
         QStringLiteral("甲"), QStringLiteral("乙"), QString(), QStringLiteral("B"),
         QStringLiteral("解"), QStringLiteral("患者，女")},
        {QStringLiteral("A3"), QStringLiteral("方剂"), QString(), QStringLiteral("治法"),
         QStringLiteral("甲"), QStringLiteral("乙"), QString(), QStringLiteral("A"),
         QStringLiteral("解")},
    };
    // The sheet's own name plays no part in finding the header.
    const auto result = SpreadsheetImport::importSheets({grid(QStringLiteral("Sheet1"), rows)}, {});
    ASSERT_TRUE(result.content);
    EXPECT_TRUE(result.report.refusals().isEmpty())
        << result.report.lines().join(u'\n').toStdString();
    const BankContent& bank = *result.content;
    ASSERT_EQ(bank.groups.size(), 2u);
    EXPECT_EQ(bank.groups[0].queTypeId, u"7");
    // The B1 group has no case text in its cells, so its shared text is built from its options as
    // letter, dot and option joined by two spaces; its type id is 7.
    EXPECT_EQ(bank.groups[0].publicQueText, QStringLiteral("A.麻黄汤  B.桂枝汤  C.银翘散"));
    // The second A3 row leaves 共用题干 empty and still joins the case written on the first.
    EXPECT_EQ(bank.groups[1].publicQueText, QStringLiteral("患者，女"));
    ASSERT_EQ(bank.questions.size(), 4u);
    // The full-width Ｂ is read as the key B, as the lowercase a is read as A.
    EXPECT_EQ(bank.questions[1].answer, u"B");
    EXPECT_EQ(bank.questions[3].cateListId, bank.groups[1].cateListId);
    ASSERT_EQ(bank.chapters.size(), 2u);
    EXPECT_EQ(bank.chapters[1].cateName, QStringLiteral("解表剂"));
    // The A3 rows leave 二级章节 empty, so only 方剂 and 解表剂 exist and the case hangs on the first-level
    // chapter.
    EXPECT_EQ(bank.groups[1].cateId, bank.chapters[0].cateId) << "the A3 case hangs on 方剂";
    // Columns that were not taken are named, not dropped silently.
    const QString notes = result.report.notes().join(u'\n');
    // Each unrecognised column is named in the notes in this quoted form.
    EXPECT_TRUE(notes.contains(QStringLiteral("“分值”列"))) << notes.toStdString();
    EXPECT_TRUE(notes.contains(QStringLiteral("“备注”列"))) << notes.toStdString();
    EXPECT_FALSE(result.report.anyRefused());
}

// Splits the 知识点 cell into tags numbered per question in the order they appear.
TEST(SpreadsheetImportTest, AKnowledgePointColumnGivesEachQuestionItsTags)
{
    const QStringList header{QStringLiteral("题型"),  QStringLiteral("章节"),
                             QStringLiteral("题干"),  QStringLiteral("A"),
                             QStringLiteral("B"),     QStringLiteral("答案"),
                             QStringLiteral("知识点")};
    const auto question = [](const QString& stem, const QString& points) {
        return QStringList{
            QStringLiteral("A1型题"), QStringLiteral("基础"), stem,  QStringLiteral("甲"),
            QStringLiteral("乙"),     QStringLiteral("A"),    points};
    };
    const Rows rows{header,
                    question(QStringLiteral("一"), QStringLiteral(" 阴阳 、五行，脏腑,经络;气血；"
                                                                  "津液|病因\n藏象\r\n阴阳、 ")),
                    question(QStringLiteral("二"), QString()),
                    question(QStringLiteral("三"), QStringLiteral("、，|")),
                    question(QStringLiteral("四"), QStringLiteral("治则 治法"))};
    const auto result = SpreadsheetImport::importSheets({grid(QStringLiteral("试题"), rows)}, {});
    ASSERT_TRUE(result.content);
    EXPECT_TRUE(result.report.lines().isEmpty()) << result.report.lines().join(u'\n').toStdString();
    QStringList tags;
    for (const PointRow& point : result.content->points)
        tags.append(point.queId + u':' + point.point + u'#' + point.ord);
    EXPECT_EQ(tags, (QStringList{QStringLiteral("1:阴阳#1"), QStringLiteral("1:五行#2"),
                                 QStringLiteral("1:脏腑#3"), QStringLiteral("1:经络#4"),
                                 QStringLiteral("1:气血#5"), QStringLiteral("1:津液#6"),
                                 QStringLiteral("1:病因#7"), QStringLiteral("1:藏象#8"),
                                 QStringLiteral("4:治则 治法#1")}))
        << "trimmed, empties and repeats dropped; a space is part of a tag";
}

// Writes a real xlsx with libxlsxwriter so that merged ranges come from the file, then imports it.
TEST(SpreadsheetImportTest, MergedCellsCoverEveryRowTheySpan)
{
    // A chapter cell merged over three rows and a case cell over two, as
    // spreadsheets are often laid out by hand.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("merged.xlsx"));
    lxw_workbook* book = workbook_new(QFile::encodeName(path).constData());
    // A null name gives the worksheet the library's default name.
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    const char* const header[] = {"题型", "章节", "病例", "题干", "A", "B", "答案"};
    for (lxw_col_t c = 0; c < 7; ++c)
        worksheet_write_string(sheet, 0, c, header[c], nullptr);
    // Merges zero-based rows 1 to 3 in column 1 (章节) and rows 1 to 2 in column 2 (病例); only the
    // first cell of a merged range holds the text in the file, so the import has to copy it to the
    // other rows.
    worksheet_merge_range(sheet, 1, 1, 3, 1, "内科>肺系", nullptr);
    worksheet_merge_range(sheet, 1, 2, 2, 2, "患者，男", nullptr);
    // Each row lists 题型 first, then 题干, A, B and 答案.
    const char* const rows[3][5] = {{"A3型题", "诊断", "甲", "乙", "A"},
                                    {"A3型题", "治法", "甲", "乙", "B"},
                                    {"A1型题", "单问", "甲", "乙", "B"}};
    for (lxw_row_t r = 0; r < 3; ++r) {
        worksheet_write_string(sheet, r + 1, 0, rows[r][0], nullptr);
        for (lxw_col_t c = 1; c < 5; ++c)
            worksheet_write_string(sheet, r + 1, c + 2, rows[r][c], nullptr);
    }
    // The workbook is written only when closed, so the import must come after this succeeds.
    ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);

    const auto result = SpreadsheetImport::importFile(path);
    ASSERT_TRUE(result.content);
    EXPECT_FALSE(result.report.anyRefused()) << result.report.lines().join(u'\n').toStdString();
    const BankContent& bank = *result.content;
    ASSERT_EQ(bank.questions.size(), 3u);
    ASSERT_EQ(bank.groups.size(), 2u);
    EXPECT_EQ(bank.groups[0].publicQueText, QStringLiteral("患者，男"));
    // The second row's merged case cell puts it in the first row's group.
    EXPECT_EQ(bank.questions[1].cateListId, bank.groups[0].cateListId);
    // The third row sits under the merged chapter cell although it has no chapter text of its own.
    EXPECT_EQ(bank.groups[1].cateId, bank.groups[0].cateId) << "all three rows in 肺系";
    EXPECT_EQ(bank.chapters.size(), 2u);
}

// A header lacking required columns gives no content at all and a failure naming each missing
// column.
TEST(SpreadsheetImportTest, MissingColumnsStopTheImport)
{
    const auto result = SpreadsheetImport::importSheets(
        {grid(QStringLiteral("试题"), {{QStringLiteral("题干"), QStringLiteral("答案")}})}, {});
    EXPECT_FALSE(result.content);
    EXPECT_TRUE(result.report.failure().contains(QStringLiteral("题型")))
        << result.report.failure().toStdString();
    EXPECT_TRUE(result.report.failure().contains(QStringLiteral("章节")));
    // 答案 is in the header, so it must not be named the way a missing column is.
    EXPECT_FALSE(result.report.failure().contains(QStringLiteral("答案（")));
    // A failed import counts as refused even though no row was refused.
    EXPECT_TRUE(result.report.anyRefused());
}

} // namespace
