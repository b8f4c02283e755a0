/*
 * End-to-end tests that run the bank tool at ORVANE_BANK_EXE on the demo bank at ORVANE_DEMO_BANK
 * and on small banks. A bank is written to a database with BankDatabase and the bank passphrase,
 * exported to a workbook, imported into a source folder and, in one test, built into a zip;
 * results are compared as the text BankSource::write produces. bankTool runs one command and
 * gathers exit status and output, and every test works in its own temporary folder through path().
 * Other tests check that the shipped demo workbook is the demo bank, and that a partial import
 * states its refusals in its output and exit code.
 */
#include "tests/tools/ZipEntries.h"
#include "tools/BankDatabase.h"
#include "tools/BankSource.h"
#include "tools/sheet/SpreadsheetImport.h"
#include "workspace/Configuration.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The demo bank folder, holding the bank source, its images folder and bank.xlsx.
const QString kDemoBank = QStringLiteral(ORVANE_DEMO_BANK);

struct ToolRun {
    // Stays -1 when the tool crashed, so a crash is never read as an exit code.
    int exitCode = -1;
    QString out;
    QString err;
};

// Waits up to 120 seconds and reads both output streams as UTF-8.
ToolRun bankTool(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral(ORVANE_BANK_EXE), arguments);
    process.waitForFinished(120000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

class SpreadsheetRoundTripTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // Copies every file of the demo images folder into folder; a failed ASSERT here ends only this
    // helper, not the calling test.
    void copyDemoPictures(const QString& folder)
    {
        QDir().mkpath(folder);
        const QDir demo(kDemoBank + QStringLiteral("/images"));
        for (const QString& name : demo.entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(demo.filePath(name), QDir(folder).filePath(name)));
    }

    void writeFile(const QString& name, const QByteArray& bytes)
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QTemporaryDir m_dir;
};

// Adds knowledge-point tags to the demo bank, writes it to a database, and checks that export,
// import and build give back a database with the same bank, its tags and its three pictures.
TEST_F(SpreadsheetRoundTripTest, ExportImportBuildGivesTheSameBank)
{
    BankSource::ReadResult demo = BankSource::read(kDemoBank);
    ASSERT_TRUE(demo.content);
    // 考点 tags on two questions, several on one, travel through the 考点 column.
    ASSERT_GE(demo.content->questions.size(), 2u);
    const QString tagged = demo.content->questions[0].queId;
    // Replaces the demo's own points with three, two of them on one question, so the order within
    // a question is tested too.
    demo.content->points = {
        {tagged, QStringLiteral("阴阳学说"), QStringLiteral("1")},
        {tagged, QStringLiteral("阴阳的对立制约"), QStringLiteral("2")},
        {demo.content->questions[1].queId, QStringLiteral("五行学说"), QStringLiteral("1")}};
    const QString first = path(QStringLiteral("first.db"));
    // An empty error string means the database was written.
    ASSERT_EQ(BankDatabase::write(*demo.content, first, Configuration::bankPassphrase()),
              QString());

    QDir().mkpath(path(QStringLiteral("sheet")));
    const ToolRun exported =
        bankTool({QStringLiteral("export"), first, path(QStringLiteral("sheet/bank.xlsx"))});
    ASSERT_EQ(exported.exitCode, 0) << exported.err.toStdString();
    // The pictures go beside the exported workbook before the import, so the workbook's picture
    // references find their files.
    copyDemoPictures(path(QStringLiteral("sheet/images")));
    const ToolRun imported =
        bankTool({QStringLiteral("import"), path(QStringLiteral("sheet/bank.xlsx")),
                  path(QStringLiteral("source"))});
    ASSERT_EQ(imported.exitCode, 0) << imported.out.toStdString() << imported.err.toStdString();
    const ToolRun built = bankTool({QStringLiteral("build"), path(QStringLiteral("source")),
                                    path(QStringLiteral("again.zip"))});
    ASSERT_EQ(built.exitCode, 0) << built.err.toStdString();

    // The built zip holds the database and a nested images archive; the database is written to a
    // file so BankDatabase can read it.
    const QMap<QString, QByteArray> archive = zipEntries(path(QStringLiteral("again.zip")));
    QFile again(path(QStringLiteral("again.db")));
    ASSERT_TRUE(again.open(QIODevice::WriteOnly));
    again.write(archive.value(QStringLiteral("MedicalDB.db")));
    again.close();
    const BankDatabase::ReadResult before =
        BankDatabase::read(first, Configuration::bankPassphrase());
    const BankDatabase::ReadResult after =
        BankDatabase::read(again.fileName(), Configuration::bankPassphrase());
    ASSERT_TRUE(before.content && after.content) << after.error.toStdString();
    // The rebuilt database must read back to the same source text as the first one.
    EXPECT_EQ(BankSource::write(*after.content), BankSource::write(*before.content));
    EXPECT_EQ(after.content->questions.size(), demo.content->questions.size());
    ASSERT_EQ(after.content->points.size(), 3u);
    EXPECT_EQ(after.content->points[1].point, QStringLiteral("阴阳的对立制约"));

    QFile images(path(QStringLiteral("images.zip")));
    ASSERT_TRUE(images.open(QIODevice::WriteOnly));
    images.write(archive.value(QStringLiteral("images.zip")));
    images.close();
    // QMap keys come sorted, so the expected names are listed in sorted order.
    EXPECT_EQ(zipEntries(images.fileName()).keys(),
              (QStringList{QStringLiteral("images/shetai.png"), QStringLiteral("images/taiji.png"),
                           QStringLiteral("images/wuxing.png")}));
}

TEST_F(SpreadsheetRoundTripTest, FixedPapersComeBackThroughTheWorkbook)
{
    // Papers as an import makes them: numbered in the order first named, in
    // row order, with the default time and pass score for their length.
    const BankSource::ReadResult source = BankSource::parse(R"({
        "types":[{"id":1,"name":"A1型题"}],
        "chapters":[{"id":1,"name":"基础","ord":1,"groups":[
                        {"id":1,"type":1,"questions":[
                            {"id":1,"text":"问一","options":["甲","乙"],"answer":"A","ord":1}]},
                        {"id":2,"type":1,"questions":[
                            {"id":2,"text":"问二","options":["甲","乙"],"answer":"B","ord":2}]},
                        {"id":3,"type":1,"questions":[
                            {"id":3,"text":"问三","options":["甲","乙"],"answer":"A","ord":3}]}]},
                    {"id":2,"name":"临床","ord":2,"groups":[{"id":4,"type":1,"questions":[
                        {"id":4,"text":"问四","options":["甲","乙"],"answer":"B","ord":1}]}]}],
        "papers":[{"id":1,"name":"2023年真题","year":2023,"unit":1,"minutes":3,"passScore":2,
                   "questions":[1,3]},
                  {"id":2,"name":"模拟卷","minutes":3,"passScore":2,"questions":[2,4]}]})");
    ASSERT_TRUE(source.content) << source.error.toStdString();
    const QString first = path(QStringLiteral("papers.db"));
    ASSERT_EQ(BankDatabase::write(*source.content, first, Configuration::bankPassphrase()),
              QString());

    const ToolRun exported =
        bankTool({QStringLiteral("export"), first, path(QStringLiteral("papers.xlsx"))});
    ASSERT_EQ(exported.exitCode, 0) << exported.err.toStdString();
    // The export must print no warning mentioning papers on its error stream.
    EXPECT_FALSE(exported.err.contains(QStringLiteral("paper"))) << exported.err.toStdString();
    const ToolRun imported =
        bankTool({QStringLiteral("import"), path(QStringLiteral("papers.xlsx")),
                  path(QStringLiteral("source"))});
    ASSERT_EQ(imported.exitCode, 0) << imported.out.toStdString() << imported.err.toStdString();
    const BankSource::ReadResult again = BankSource::read(path(QStringLiteral("source")));
    ASSERT_TRUE(again.content) << again.error.toStdString();
    // Compared as std::string so a mismatch prints readable text in the failure.
    EXPECT_EQ(BankSource::write(*again.content).toStdString(),
              BankSource::write(*source.content).toStdString());
}

// The shipped workbook must import without refusals into the same bank as the demo source folder,
// pictures included.
TEST_F(SpreadsheetRoundTripTest, DemoSpreadsheetIsTheDemoBank)
{
    const SpreadsheetImport::Result sheet =
        SpreadsheetImport::importFile(kDemoBank + QStringLiteral("/bank.xlsx"));
    ASSERT_TRUE(sheet.content) << sheet.report.lines().join(u'\n').toStdString();
    EXPECT_FALSE(sheet.report.anyRefused()) << sheet.report.lines().join(u'\n').toStdString();
    const BankSource::ReadResult demo = BankSource::read(kDemoBank);
    ASSERT_TRUE(demo.content);
    EXPECT_EQ(BankSource::write(*sheet.content), BankSource::write(*demo.content))
        << "regenerate demo/bank/bank.xlsx with orvane-bank export";
    EXPECT_EQ(sheet.content->images.size(), demo.content->images.size());
}

TEST_F(SpreadsheetRoundTripTest, ImportSaysWhatItRefusedInItsReportAndExitStatus)
{
    // Row 3's key C has no option, as the header offers only A and B.
    writeFile(QStringLiteral("q.csv"), "题型,章节,题干,A,B,答案\n"
                                       "A1型题,总论,问一,甲,乙,B\n"
                                       "A1型题,总论,问二,甲,乙,C\n");
    const ToolRun refused = bankTool(
        {QStringLiteral("import"), path(QStringLiteral("q.csv")), path(QStringLiteral("partly"))});
    // Some rows refused gives exit code 1, yet the source folder is still written with the rows
    // that were taken.
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.out.contains(QStringLiteral("第3行“答案”列：答案“C”里的C没有对应的选项")))
        << refused.out.toStdString();
    EXPECT_TRUE(refused.out.contains(QStringLiteral("导入 1 道题"))) << refused.out.toStdString();
    const BankSource::ReadResult partly = BankSource::read(path(QStringLiteral("partly")));
    ASSERT_TRUE(partly.content);
    EXPECT_EQ(partly.content->questions.size(), 1u);

    writeFile(QStringLiteral("ok.csv"), "题型,章节,题干,A,B,答案\nA1型题,总论,问一,甲,乙,B\n");
    const ToolRun clean = bankTool(
        {QStringLiteral("import"), path(QStringLiteral("ok.csv")), path(QStringLiteral("clean"))});
    // Exit code 0 only when nothing was refused.
    EXPECT_EQ(clean.exitCode, 0) << clean.out.toStdString();

    // Importing again into the folder just filled must fail and leave it as it was.
    const ToolRun again = bankTool(
        {QStringLiteral("import"), path(QStringLiteral("ok.csv")), path(QStringLiteral("clean"))});
    EXPECT_NE(again.exitCode, 0) << "an earlier source is never overwritten";
    EXPECT_TRUE(again.err.contains(QStringLiteral("not an empty folder")));
}

} // namespace
