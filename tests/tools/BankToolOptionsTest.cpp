/*
 * Tests the command-line parser of the bank tool. Each of build, export, import, check, synth and
 * publish is parsed from an argument list into options. Bad lines give an Error outcome with a
 * reason, and help and version requests give their own outcomes. The built executable is also run
 * to check its exit codes. parse takes the full argument list with the program name first, as the
 * line helper supplies it; Parsed carries the outcome, the options and a text that holds the error
 * or help output.
 */
#include "tools/BankToolOptions.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {

using Command = BankToolOptions::Command;
using Outcome = BankToolOptions::Outcome;

// Builds an argument list as the process receives it, with the program name in front, so parse
// reads the words after it as the command and its arguments.
QStringList line(std::initializer_list<const char*> words)
{
    QStringList arguments{QStringLiteral("orvane-bank")};
    for (const char* word : words)
        arguments << QString::fromUtf8(word);
    return arguments;
}

TEST(BankToolOptionsTest, EachCommandReadsItsArgumentsAndOptions)
{
    // build takes two positional arguments, read into input and output in that order.
    const BankToolOptions::Parsed build = BankToolOptions::parse(line({"build", "src", "o.zip"}));
    ASSERT_EQ(build.outcome, Outcome::Run) << build.text.toStdString();
    EXPECT_EQ(build.options.command, Command::Build);
    EXPECT_EQ(build.options.input, u"src");
    EXPECT_EQ(build.options.output, u"o.zip");

    const BankToolOptions::Parsed exported =
        BankToolOptions::parse(line({"export", "MedicalDB.db", "bank.json"}));
    ASSERT_EQ(exported.outcome, Outcome::Run) << exported.text.toStdString();
    EXPECT_EQ(exported.options.command, Command::Export);
    EXPECT_EQ(exported.options.input, u"MedicalDB.db");
    EXPECT_EQ(exported.options.output, u"bank.json");

    // A non-ASCII file name passes through unchanged, since each word is decoded as UTF-8.
    const BankToolOptions::Parsed imported =
        BankToolOptions::parse(line({"import", "题库.xlsx", "source"}));
    ASSERT_EQ(imported.outcome, Outcome::Run) << imported.text.toStdString();
    EXPECT_EQ(imported.options.command, Command::Import);
    EXPECT_EQ(imported.options.input, QStringLiteral("题库.xlsx"));
    EXPECT_EQ(imported.options.output, u"source");

    // check takes a single source, read into input.
    const BankToolOptions::Parsed checked = BankToolOptions::parse(line({"check", "source"}));
    ASSERT_EQ(checked.outcome, Outcome::Run) << checked.text.toStdString();
    EXPECT_EQ(checked.options.command, Command::Check);
    EXPECT_EQ(checked.options.input, u"source");

    // With no options, synth takes the SyntheticBankOptions defaults, integer column types and
    // indexes.
    const BankToolOptions::Parsed plain = BankToolOptions::parse(line({"synth", "big.zip"}));
    ASSERT_EQ(plain.outcome, Outcome::Run) << plain.text.toStdString();
    EXPECT_EQ(plain.options.synth.questions, SyntheticBankOptions{}.questions);
    EXPECT_EQ(plain.options.layout.types, BankSchema::ColumnTypes::Integer);
    EXPECT_TRUE(plain.options.layout.indexes);

    // --untyped and --no-indexes are flags without a value; the others consume the next word,
    // which for the numeric ones must parse as a number.
    const BankToolOptions::Parsed synth =
        BankToolOptions::parse(line({"synth", "big.db", "--questions", "300", "--chapters", "6",
                                     "--seed", "9", "--untyped", "--no-indexes"}));
    ASSERT_EQ(synth.outcome, Outcome::Run) << synth.text.toStdString();
    EXPECT_EQ(synth.options.command, Command::Synth);
    EXPECT_EQ(synth.options.output, u"big.db");
    EXPECT_EQ(synth.options.synth.questions, 300);
    EXPECT_EQ(synth.options.synth.chapters, 6);
    EXPECT_EQ(synth.options.synth.seed, 9u);
    EXPECT_EQ(synth.options.layout.types, BankSchema::ColumnTypes::Untyped);
    EXPECT_FALSE(synth.options.layout.indexes);

    // As scripts/run.sh publishes the demo bank: options after the archive.
    const BankToolOptions::Parsed publish = BankToolOptions::parse(line(
        {"publish", "demo.zip", "--data", "service", "--dir1", "demo", "--ver", "1", "--profession",
         "中医", "--icon", "zhongyi", "--subject", "中医执业医师", "--dir2", "zyys"}));
    ASSERT_EQ(publish.outcome, Outcome::Run) << publish.text.toStdString();
    const BankToolOptions::Publication& p = publish.options.publication;
    EXPECT_EQ(publish.options.input, u"demo.zip");
    EXPECT_EQ(p.dataFolder, u"service");
    EXPECT_EQ(p.profession, QStringLiteral("中医"));
    EXPECT_EQ(p.subject, QStringLiteral("中医执业医师"));
    EXPECT_EQ(p.dir1, u"demo");
    EXPECT_EQ(p.dir2, u"zyys");
    EXPECT_EQ(p.version, u"1");
    EXPECT_EQ(p.icon, u"zhongyi");
    EXPECT_EQ(p.region, QStringLiteral("全国")) << "the default region";
}

TEST(BankToolOptionsTest, BadLinesFailSayingWhy)
{
    const char* const publishing[] = {"publish",      "a.zip", "--data",    "d",
                                      "--profession", "p",     "--subject", "s",
                                      "--dir1",       "x",     "--dir2",    "y"}; // no --ver
    // The program name goes first, as line() would add it.
    QStringList withoutVersion{QStringLiteral("orvane-bank")};
    for (const char* word : publishing)
        withoutVersion << QString::fromUtf8(word);
    // Each case must give Error, and the text need only contain the fragment. Counts in messages
    // are fixed words, as in "synth needs 1 arguments". A non-number, a value above the limit
    // (10000001 questions) and a negative seed only need to name their option. Options belong to
    // their command, so --questions after build is unknown, and an option with no command before
    // it is reported as unknown rather than as a missing command.
    const struct {
        const char* name;
        QStringList arguments;
        const char* says;
    } cases[] = {
        {"nothing", line({}), "No command given"},
        {"an_option_only", line({"--untyped"}), "Unknown option 'untyped'"},
        {"unknown_command", line({"make", "a", "b"}), "Unknown command 'make'"},
        {"build_one_argument", line({"build", "src"}), "build needs 2 arguments"},
        {"export_three_arguments", line({"export", "a", "b", "c"}), "Unexpected argument 'c'"},
        {"import_without_folder", line({"import", "q.xlsx"}), "import needs 2 arguments"},
        {"check_two_sources", line({"check", "a", "b"}), "Unexpected argument 'b'"},
        {"synth_no_output", line({"synth", "--questions", "5"}), "synth needs 1 arguments"},
        {"synth_missing_value", line({"synth", "o.zip", "--chapters"}),
         "Missing value after '--chapters'"},
        {"synth_not_a_number", line({"synth", "o.zip", "--questions", "lots"}), "--questions"},
        {"synth_too_many", line({"synth", "o.zip", "--questions", "10000001"}), "--questions"},
        {"synth_negative_seed", line({"synth", "o.zip", "--seed", "-1"}), "--seed"},
        {"option_of_another_command", line({"build", "a", "b", "--questions", "5"}),
         "Unknown option 'questions'"},
        {"publish_without_version", withoutVersion, "publish needs --ver"},
        {"publish_without_archive",
         line({"publish", "--data", "d", "--profession", "p", "--subject", "s", "--dir1", "x",
               "--dir2", "y", "--ver", "1"}),
         "publish needs 1 arguments"},
    };
    // EXPECT lets every case run after a failure, and the case name is printed with each one.
    for (const auto& c : cases) {
        const BankToolOptions::Parsed parsed = BankToolOptions::parse(c.arguments);
        EXPECT_EQ(parsed.outcome, Outcome::Error) << c.name;
        EXPECT_TRUE(parsed.text.contains(QString::fromUtf8(c.says)))
            << c.name << ": " << parsed.text.toStdString();
    }
}

TEST(BankToolOptionsTest, HelpAndVersion)
{
    // Help can come alone or after a command, as --help or -h. General help names every command
    // with its arguments, a command's help lists its own options, and the version text starts with
    // the program name and a space.
    const struct {
        const char* name;
        QStringList arguments;
        Outcome outcome;
        const char* says;
    } cases[] = {
        {"help", line({"--help"}), Outcome::Help, "publish"},
        {"help_names_import_and_check", line({"--help"}), Outcome::Help, "import SHEET OUT/"},
        {"help_of_import", line({"import", "--help"}), Outcome::Help, "GB18030"},
        {"help_of_a_command", line({"synth", "--help"}), Outcome::Help, "--no-indexes"},
        {"help_of_publish", line({"publish", "-h"}), Outcome::Help, "--profession"},
        {"version", line({"--version"}), Outcome::Version, "orvane-bank "},
    };
    for (const auto& c : cases) {
        const BankToolOptions::Parsed parsed = BankToolOptions::parse(c.arguments);
        EXPECT_EQ(parsed.outcome, c.outcome) << c.name;
        // The fragments are ASCII, so Latin-1 decoding matches them.
        EXPECT_TRUE(parsed.text.contains(QString::fromLatin1(c.says)))
            << c.name << ": " << parsed.text.toStdString();
    }
}

TEST(BankToolOptionsTest, TheExecutableExitsAsTheLineDeserves)
{
    // Runs the executable whose path comes from the ORVANE_BANK_EXE build macro, waits up to 10
    // seconds, and reads stderr only when a destination is given.
    const auto exitOf = [](const QStringList& arguments, QString* err = nullptr) {
        QProcess process;
        process.start(QStringLiteral(ORVANE_BANK_EXE), arguments);
        process.waitForFinished(10000);
        if (err)
            *err = QString::fromUtf8(process.readAllStandardError());
        return process.exitCode();
    };
    // Help and version exit 0, while a usage error exits 2 and writes its reason to stderr.
    EXPECT_EQ(exitOf({QStringLiteral("--help")}), 0);
    EXPECT_EQ(exitOf({QStringLiteral("--version")}), 0);
    QString err;
    EXPECT_EQ(exitOf({QStringLiteral("build"), QStringLiteral("--frobnicate")}, &err), 2);
    EXPECT_TRUE(err.contains(QStringLiteral("Unknown option 'frobnicate'"))) << err.toStdString();
}

} // namespace
