/*
 * End-to-end tests of the bank tool. The demo bank source is read, built into an archive, and its
 * database unpacked and read again. The sqlcipher shell both opens a built bank and writes one
 * that export must read, and export followed by a rebuild must give the same rows. Most tests
 * share BankToolTest, whose temporary folder holds every file and whose unpackDatabase copies
 * MedicalDB.db out of an archive under a fresh name on each call. The demo bank path and the tool
 * executable come from build macros, and every database is keyed with the configured passphrase.
 */
#include "tests/tools/ZipEntries.h"
#include "tools/BankArchive.h"
#include "tools/BankDatabase.h"
#include "tools/BankSchema.h"
#include "tools/BankSource.h"
#include "tools/SyntheticBank.h"
#include "workspace/Configuration.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Location of the demo bank source, fixed at build time.
const QString kDemoBank = QStringLiteral(ORVANE_DEMO_BANK);

// The library and the shell key every database here with this one passphrase, so both must agree
// for a file to open.
QByteArray passphrase()
{
    return Configuration::bankPassphrase();
}

// exitCode stays -1 when the program could not be started.
struct ProcessResult {
    int exitCode = -1;
    QString out;
    QString err;
};

// Starts the program and feeds input on stdin, then closes stdin so a shell reading commands sees
// the end of input. It waits up to 60 seconds and decodes both outputs as UTF-8. When the start
// fails, the default result is returned.
ProcessResult run(const QString& program, const QStringList& arguments,
                  const QByteArray& input = {})
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted())
        return {};
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(60000);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// Runs SQL in Debian's stock sqlcipher shell on a file keyed with the passphrase.
ProcessResult sqlcipherShell(const QString& dbPath, const QByteArray& sql)
{
    return run(QStringLiteral("sqlcipher"), {dbPath},
               "PRAGMA key = '" + passphrase() + "';\n" + sql);
}

class BankToolTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // Unpacks a built archive's database to a file, as installation would.
    QString unpackDatabase(const QString& archive)
    {
        // An archive without MedicalDB.db gives an empty array, and an empty file is then written.
        const QByteArray db = zipEntries(archive).value(QStringLiteral("MedicalDB.db"));
        // The counter gives each unpack its own file name, so one test can unpack several
        // archives.
        const QString out = path(QStringLiteral("unpacked-%1.db").arg(++m_unpacked));
        QFile file(out);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(db);
        return out;
    }

    // Removed with its contents when the fixture is destroyed.
    QTemporaryDir m_dir;
    int m_unpacked = 0;
};

TEST_F(BankToolTest, DemoBankBuildsIntoTheArchiveLayout)
{
    const BankSource::ReadResult source = BankSource::read(kDemoBank);
    ASSERT_TRUE(source.content) << source.error.toStdString();
    const QString archive = path(QStringLiteral("out/MedicalDB.zip"));
    // An empty string means the build succeeded.
    ASSERT_EQ(BankArchive::build(*source.content, archive, passphrase()), QString());

    const QMap<QString, QByteArray> entries = zipEntries(archive);
    // The archive holds exactly the database and a nested images.zip; QMap keys come out sorted.
    EXPECT_EQ(entries.keys(),
              (QStringList{QStringLiteral("MedicalDB.db"), QStringLiteral("images.zip")}));
    // The nested archive is written to disk because zipEntries takes a path.
    QFile images(path(QStringLiteral("images.zip")));
    ASSERT_TRUE(images.open(QIODevice::WriteOnly));
    images.write(entries.value(QStringLiteral("images.zip")));
    images.close();
    const QMap<QString, QByteArray> pictures = zipEntries(images.fileName());
    EXPECT_TRUE(pictures.contains(QStringLiteral("images/taiji.png")));
    // The picture must keep the PNG file signature, so it is stored unaltered.
    EXPECT_TRUE(pictures.value(QStringLiteral("images/taiji.png")).startsWith("\x89PNG"));
    // Nothing but the archive is left in its folder.
    EXPECT_EQ(QDir(path(QStringLiteral("out")))
                  .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("MedicalDB.zip")});

    const BankDatabase::ReadResult bank = BankDatabase::read(unpackDatabase(archive), passphrase());
    ASSERT_TRUE(bank.content) << bank.error.toStdString();
    // Only lower bounds are checked, so the demo bank can grow.
    EXPECT_GE(bank.content->questions.size(), 60u);
    EXPECT_GE(bank.content->guide.size(), 3u);
    QSet<QString> types;
    for (const GroupRow& group : bank.content->groups)
        types.insert(group.queTypeId);
    // Each of these eight type ids must be used by some group.
    for (const char* type : {"1", "2", "3", "4", "6", "7", "10", "12"})
        EXPECT_TRUE(types.contains(QString::fromLatin1(type))) << type;
    for (const QuestionRow& question : bank.content->questions) {
        EXPECT_TRUE(question.userStatus.isNull() && question.userAnswer.isNull() &&
                    question.userFav.isNull() && question.userNote.isNull())
            << "user columns start empty";
    }
}

TEST(DemoBankTest, EveryBlankHasItsOwnAnswer)
{
    const BankSource::ReadResult source = BankSource::read(kDemoBank);
    ASSERT_TRUE(source.content) << source.error.toStdString();
    // Maps each group id to its type, so a question's type is found through its cateListId.
    QHash<QString, QString> typeOfGroup;
    for (const GroupRow& group : source.content->groups)
        typeOfGroup.insert(group.cateListId, group.queTypeId);
    int blankQuestions = 0;
    for (const QuestionRow& question : source.content->questions) {
        // Only questions in groups of type 10 are checked.
        if (typeOfGroup.value(question.cateListId) != u"10")
            continue;
        ++blankQuestions;
        // A blank is a run of underscores; the answers of several blanks are joined by "‖".
        static const QRegularExpression blank(QStringLiteral("_+"));
        qsizetype blanks = 0;
        for (QRegularExpressionMatchIterator it = blank.globalMatch(question.queText); it.hasNext();
             it.next())
            ++blanks;
        // Splitting on ‖ gives one piece per blank. For example, text with "__" and "____" needs
        // an answer like "x‖y", which splits into 2 pieces for 2 runs. An answer without ‖ is one
        // piece, so it fits exactly one blank.
        EXPECT_EQ(question.answer.split(u'‖').size(), blanks)
            << "question " << question.queText.toStdString() << " answer "
            << question.answer.toStdString();
    }
    // At least five such questions must exist, so the check cannot pass with none.
    EXPECT_GE(blankQuestions, 5);
}

TEST_F(BankToolTest, StockShellOpensABuiltBank)
{
    const BankSource::ReadResult source = BankSource::read(kDemoBank);
    ASSERT_TRUE(source.content);
    const QString archive = path(QStringLiteral("MedicalDB.zip"));
    ASSERT_EQ(BankArchive::build(*source.content, archive, passphrase()), QString());
    const ProcessResult shell =
        sqlcipherShell(unpackDatabase(archive), ".tables\nselect count(*) from tQue;\n");
    ASSERT_EQ(shell.exitCode, 0) << shell.err.toStdString();
    for (const QString& table : BankSchema::tableNames())
        EXPECT_TRUE(shell.out.contains(table))
            << table.toStdString() << " in " << shell.out.toStdString();
    // The question count of the source must appear in the shell output.
    EXPECT_TRUE(shell.out.contains(QString::number(source.content->questions.size())));
}

TEST_F(BankToolTest, ExportReadsABankWrittenByTheStockShell)
{
    const QString db = path(QStringLiteral("shell.db"));
    // Columns are declared without types, as the shell allows, and chapter 9 names parent 99,
    // which has no row.
    const ProcessResult shell = sqlcipherShell(db, R"SQL(
        create table tCate (cateId, cateName, faid, ord);
        create table tCateList (cateListId, cateId, queTypeId, publicQueText);
        create table tQue (queId, cateListId, queText, answer, prompt, ord, userStatus, userAnswer, userFav, userNote);
        create table tQueOpt (queId, optName, optText);
        create table tQueType (queTypeId, queTypeName);
        create table examOutline (title, content);
        insert into tCate values (7, '方剂', 0, 1), (8, '解表剂', 7, 1), (9, '孤章', 99, 1);
        insert into tCateList values (70, 8, 3, '共用题干');
        insert into tQue values (700, 70, '问一', 'A||B', '解析', 1, 2, 'A,B', 1, '我的笔记'),
                                (701, 70, '问二', 'C', null, 2, null, null, null, null);
        insert into tQueOpt values (700, 'A', '甲'), (700, 'B', '乙'), (701, 'X', '丙');
        insert into tQueType values (3, 'A3型题');
        insert into examOutline values ('简介', '内容');
    )SQL");
    ASSERT_EQ(shell.exitCode, 0) << shell.err.toStdString();

    // Export runs through the executable, so its argument handling is covered too.
    const ProcessResult exported =
        run(QStringLiteral(ORVANE_BANK_EXE),
            {QStringLiteral("export"), db, path(QStringLiteral("out.json"))});
    ASSERT_EQ(exported.exitCode, 0) << exported.err.toStdString();
    QFile json(path(QStringLiteral("out.json")));
    ASSERT_TRUE(json.open(QIODevice::ReadOnly));
    const BankSource::ReadResult reread = BankSource::parse(json.readAll());
    ASSERT_TRUE(reread.content) << reread.error.toStdString();
    const BankContent& bank = *reread.content;

    ASSERT_EQ(bank.chapters.size(), 3u);
    const auto chapter = [&](const char* id) {
        for (const ChapterRow& c : bank.chapters)
            if (c.cateId == QString::fromLatin1(id))
                return c;
        return ChapterRow{};
    };
    EXPECT_EQ(chapter("8").faid, u"7");
    EXPECT_EQ(chapter("9").faid, u"99") << "an orphan keeps its parent id";
    ASSERT_EQ(bank.questions.size(), 2u);
    const QuestionRow& first = bank.questions[0];
    EXPECT_EQ(first.queId, u"700");
    // The answer text "A||B" passes through unchanged.
    EXPECT_EQ(first.answer, u"A||B");
    EXPECT_EQ(first.userStatus, u"2");
    EXPECT_EQ(first.userAnswer, u"A,B");
    EXPECT_EQ(first.userFav, u"1");
    EXPECT_EQ(first.userNote, QStringLiteral("我的笔记"));
    // SQL nulls come back as null strings, not empty ones.
    EXPECT_TRUE(bank.questions[1].userNote.isNull());
    EXPECT_TRUE(bank.questions[1].prompt.isNull());
    ASSERT_EQ(bank.options.size(), 3u);
    EXPECT_EQ(bank.options[2].optName, u"X");
    EXPECT_EQ(bank.groups[0].publicQueText, QStringLiteral("共用题干"));
    EXPECT_EQ(bank.types[0].queTypeName, QStringLiteral("A3型题"));
    EXPECT_EQ(bank.guide[0].content, QStringLiteral("内容"));
    EXPECT_TRUE(bank.points.empty()) << "a bank made before 考点 tags has none";
}

TEST_F(BankToolTest, ExportThenBuildGivesTheSameRows)
{
    const BankSource::ReadResult source = BankSource::read(kDemoBank);
    ASSERT_TRUE(source.content);
    // User columns are filled, including a note with quotes and a newline, so their escaping in
    // JSON is exercised.
    BankContent withUserData = *source.content;
    withUserData.questions[0].userStatus = QStringLiteral("1");
    withUserData.questions[0].userAnswer = QStringLiteral("C");
    withUserData.questions[1].userFav = QStringLiteral("1");
    withUserData.questions[2].userNote = QStringLiteral("记住：\"引号\"\n换行");
    const QString db = path(QStringLiteral("first.db"));
    ASSERT_EQ(BankDatabase::write(withUserData, db, passphrase()), QString());

    const BankDatabase::ReadResult first = BankDatabase::read(db, passphrase());
    ASSERT_TRUE(first.content);
    QStringList warnings;
    // write reports problems through the optional list; a bank it wrote itself must give none.
    const QByteArray document = BankSource::write(*first.content, &warnings);
    EXPECT_TRUE(warnings.isEmpty());
    const BankSource::ReadResult rebuilt = BankSource::parse(document);
    ASSERT_TRUE(rebuilt.content) << rebuilt.error.toStdString();
    const QString second = path(QStringLiteral("second.db"));
    ASSERT_EQ(BankDatabase::write(*rebuilt.content, second, passphrase()), QString());
    const BankDatabase::ReadResult again = BankDatabase::read(second, passphrase());
    ASSERT_TRUE(again.content);
    // Matching the second export against the first shows that database to JSON to database keeps
    // every row.
    EXPECT_EQ(BankSource::write(*again.content), document);
    EXPECT_EQ(again.content->questions[2].userNote, withUserData.questions[2].userNote);
    EXPECT_EQ(again.content->questions[0].userStatus, u"1");
}

TEST_F(BankToolTest, ExportRefusesAWrongPassphrase)
{
    const QString db = path(QStringLiteral("bank.db"));
    // A 10-question, 2-chapter synthetic bank is enough to test the key check.
    ASSERT_EQ(BankDatabase::write(synthesizeBank({10, 2, 1}), db, passphrase()), QString());
    const BankDatabase::ReadResult read = BankDatabase::read(db, QByteArrayLiteral("wrong"));
    EXPECT_FALSE(read.content);
    // The error must mention the passphrase, not just report a failed read.
    EXPECT_TRUE(read.error.contains(QStringLiteral("passphrase")));
}

TEST_F(BankToolTest, InvalidSourceFailsWithThePlaceAndLeavesNoArchive)
{
    QDir().mkpath(path(QStringLiteral("src/images")));
    QFile source(path(QStringLiteral("src/bank.json")));
    ASSERT_TRUE(source.open(QIODevice::WriteOnly));
    // Refers to x.png while images/ is empty.
    source.write(
        R"({"chapters":[{"name":"a","groups":[{"type":1,"questions":[{"text":"[x.png]"}]}]}]})");
    source.close();
    QDir().mkpath(path(QStringLiteral("out")));
    const ProcessResult built =
        run(QStringLiteral(ORVANE_BANK_EXE), {QStringLiteral("build"), path(QStringLiteral("src")),
                                              path(QStringLiteral("out/MedicalDB.zip"))});
    EXPECT_NE(built.exitCode, 0);
    EXPECT_TRUE(built.err.contains(QStringLiteral("chapters[0].groups[0].questions[0].text")))
        << built.err.toStdString();
    // The output folder was made empty and must stay so, hidden files included, so a failed build
    // leaves no partial archive or temporary file.
    EXPECT_TRUE(QDir(path(QStringLiteral("out")))
                    .isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

TEST_F(BankToolTest, SynthesisedBankHasTheAskedSize)
{
    const BankContent bank = synthesizeBank({1000, 20, 7});
    EXPECT_EQ(bank.questions.size(), 1000u);
    EXPECT_EQ(bank.chapters.size(), 22u) << "20 leaves under 2 parents";
    QSet<QString> types;
    for (const GroupRow& group : bank.groups)
        types.insert(group.queTypeId);
    // Every one of the eight types is used.
    EXPECT_EQ(types.size(), 8);
    // Option rows total five times the question count here.
    EXPECT_EQ(bank.options.size(), 5000u);
    const QString archive = path(QStringLiteral("synth.zip"));
    // The command-line path is checked too: its archive must unpack to a database with exactly the
    // 300 questions asked for.
    const ProcessResult cli =
        run(QStringLiteral(ORVANE_BANK_EXE),
            {QStringLiteral("synth"), archive, QStringLiteral("--questions"), QStringLiteral("300"),
             QStringLiteral("--chapters"), QStringLiteral("6")});
    ASSERT_EQ(cli.exitCode, 0) << cli.err.toStdString();
    const BankDatabase::ReadResult read = BankDatabase::read(unpackDatabase(archive), passphrase());
    ASSERT_TRUE(read.content);
    EXPECT_EQ(read.content->questions.size(), 300u);
}

} // namespace
