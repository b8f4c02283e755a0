/*
 * Checks the bank linter both as a library and as a command-line tool. A table of small JSON
 * banks, each built around one chapter by `bank` and the `Q` macro, is parsed with
 * `BankSource::parse`, linted with `BankCheck::check`, and compared with the one finding it should
 * produce, or with none. A second test builds single-choice banks with chosen key counts to
 * exercise the key-balance warning. The last test runs the tool's `check` and `build` commands in
 * a temporary folder, expecting errors to fail the build and warnings to be printed while the
 * build still succeeds.
 */
#include "tools/BankCheck.h"
#include "tools/BankSource.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using BankCheck::Severity;

// A bank of one chapter "甲" holding the given groups.
QByteArray bank(const char* groups, const char* more = "")
{
    // `more` goes after the chapter's closing brace but inside the chapters array. A text starting
    // with "," adds another chapter, and one starting with "]," closes the array so that a key
    // such as "papers" can follow. The final "]}" then closes whichever array is open, and the
    // root.
    return QByteArray(
               R"({"types":[{"id":1,"name":"A1型题"},{"id":3,"name":"A3型题"},)"
               R"({"id":6,"name":"X型题"},{"id":10,"name":"填空题"}],"chapters":[{"name":"甲","groups":[)") +
           groups + "]}" + more + "]}";
}

// One row of the lint table; `name` also becomes the gtest instance name, so it may use only
// letters, digits and underscores.
struct LintCase {
    const char* name;
    QByteArray json;
    QStringList pictures;
    // When true, any finding fails the case, and severity, place and message are ignored.
    bool clean; // nothing to report
    Severity severity;
    // Place and message are matched as substrings, so a case can pin just the tail of a path such
    // as ".answer".
    const char* place;   // part of the place
    const char* message; // part of the message
};

// Lets gtest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const LintCase& c, std::ostream* out)
{
    *out << c.name;
}

class LintTest : public ::testing::TestWithParam<LintCase> {};

TEST_P(LintTest, ReportsTheFaultAtItsPlace)
{
    // The JSON must parse; a lint case whose source is rejected would only be testing the parser.
    const BankSource::ReadResult source = BankSource::parse(GetParam().json);
    ASSERT_TRUE(source.content) << source.error.toStdString();
    const std::vector<BankCheck::Finding> findings =
        BankCheck::check(*source.content, GetParam().pictures);
    // Every finding is reported through `describe`, so a failing clean case shows all of them, not
    // just the count.
    if (GetParam().clean) {
        for (const BankCheck::Finding& f : findings)
            ADD_FAILURE() << BankCheck::describe(f).toStdString();
        return;
    }
    // Apart from the clean cases, each case is built to trigger exactly one finding, so any extra
    // warning, such as a missing explanation, breaks the case.
    ASSERT_EQ(findings.size(), 1u);
    const BankCheck::Finding& finding = findings.front();
    EXPECT_EQ(finding.severity, GetParam().severity);
    EXPECT_TRUE(finding.place.contains(QString::fromUtf8(GetParam().place)))
        << finding.place.toStdString();
    EXPECT_TRUE(finding.message.contains(QString::fromUtf8(GetParam().message)))
        << finding.message.toStdString();
}

// Pastes string literals together at compile time, so all three arguments must be literals.
// `options` is a comma-separated list of quoted strings, or "" for none. Each question gets a
// non-empty prompt, so no case reports a missing explanation unless it means to.
#define Q(text, options, answer)                                                                   \
    R"({"text":")" text R"(","options":[)" options R"(],"answer":")" answer R"(","prompt":"解"})"
// Five options, so the valid key letters run from A to E and "F" names no option.
#define OPTS R"("一","二","三","四","五")"

// Notable cases: "AC" is one token rather than two letters; "C,A" is out of order; a single space
// is ignored when comparing stems; an all-space prompt counts as missing; the second point has 27
// characters against a limit of 20. Identical questions under different A3 stems are not
// duplicates. A chapter whose child holds no groups is reported at the child. Questions without
// ids are expected to be numbered 1 and 2, so a paper listing 2 then 1 is clean.
INSTANTIATE_TEST_SUITE_P(
    Table, LintTest,
    ::testing::Values(
        LintCase{
            "clean",
            bank(R"({"type":1,"questions":[)" Q(
                "问", OPTS,
                "B") "]},"
                     R"({"type":6,"questions":[)" Q(
                         "多", OPTS,
                         "A,C") "]},"
                                R"({"type":3,"stem":"病例","questions":[)" Q("一", OPTS, "A") "," Q(
                                    "二", OPTS, "B") "]},"
                                                     R"({"type":10,"questions":[)" Q("__与__", "",
                                                                                     "阴‖阳") "]}"),
            {},
            true,
            Severity::Error,
            "",
            ""},
        LintCase{"key_names_no_option",
                 bank(R"({"type":1,"questions":[)" Q("问", OPTS, "F") "]}"),
                 {},
                 false,
                 Severity::Error,
                 "chapters[0].groups[0].questions[0].answer（甲：“问”）",
                 "F没有对应的选项"},
        LintCase{"key_letters_run_together",
                 bank(R"({"type":6,"questions":[)" Q("问", OPTS, "AC") "]}"),
                 {},
                 false,
                 Severity::Error,
                 ".answer",
                 "“AC”不是一个选项字母"},
        LintCase{"key_out_of_order",
                 bank(R"({"type":6,"questions":[)" Q("问", OPTS, "C,A") "]}"),
                 {},
                 false,
                 Severity::Error,
                 ".answer",
                 "按选项顺序"},
        LintCase{"several_keys_on_single_choice",
                 bank(R"({"type":1,"questions":[)" Q("问", OPTS, "A||C") "]}"),
                 {},
                 false,
                 Severity::Error,
                 ".answer",
                 "A1型题只有一个正确答案"},
        LintCase{"choice_without_key",
                 bank(R"({"type":1,"questions":[)" Q("问", OPTS, "") "]}"),
                 {},
                 false,
                 Severity::Error,
                 ".answer",
                 "没有答案"},
        LintCase{"choice_without_options",
                 bank(R"({"type":1,"questions":[)" Q("问", "", "A") "]}"),
                 {},
                 false,
                 Severity::Error,
                 ".answer",
                 "选择题没有选项"},
        LintCase{"blanks_and_key_parts_differ",
                 bank(R"({"type":10,"questions":[)" Q("__与__", "", "阴") "]}"),
                 {},
                 false,
                 Severity::Error,
                 ".answer",
                 "题干有2个空"},
        LintCase{"picture_missing",
                 bank(R"({"type":1,"questions":[)" Q("问[gone.png]", OPTS, "A") "]}"),
                 {},
                 false,
                 Severity::Error,
                 "questions[0].text",
                 "图片“gone.png”不在 images/ 里"},
        LintCase{"picture_outside",
                 bank(R"({"type":3,"stem":"[../x.png]","questions":[)" Q("一", OPTS, "A") "," Q(
                     "二", OPTS, "A") "]}"),
                 {},
                 false,
                 Severity::Error,
                 "groups[0].stem",
                 "指向图片文件夹之外"},
        LintCase{"picture_unused",
                 bank(R"({"type":1,"questions":[)" Q("问[a.png]", OPTS, "A") "]}"),
                 {QStringLiteral("a.png"), QStringLiteral("sub/b.png")},
                 false,
                 Severity::Warning,
                 "images/sub/b.png",
                 "没有题目用到"},
        LintCase{"empty_explanation",
                 bank(R"({"type":1,"questions":[{"text":"问","options":[)" OPTS
                      R"(],"answer":"A","prompt":" "}]})"),
                 {},
                 false,
                 Severity::Warning,
                 ".prompt",
                 "没有解析"},
        LintCase{
            "overlong_point",
            bank(
                R"({"type":1,"questions":[{"text":"问","options":[)" OPTS
                R"(],"answer":"A","prompt":"解","points":["阴阳","阴阳学说的基本内容包括阴阳对立制约与互根互用及消长平衡"]}]})"),
            {},
            false,
            Severity::Warning,
            ".points[1]",
            "考点有27个字，长于20个字"},
        LintCase{"duplicate_stem",
                 bank(R"({"type":1,"questions":[)" Q(
                     "下列 属于阳的是", OPTS, "A") "]},"
                                                   R"({"type":1,"questions":[)" Q("下列属于阳的是",
                                                                                  OPTS, "B") "]}"),
                 {},
                 false,
                 Severity::Warning,
                 "groups[1].questions[0].text",
                 "题干与 chapters[0].groups[0].questions[0] 相同"},
        LintCase{"same_question_in_two_cases_is_no_duplicate",
                 bank(R"({"type":3,"stem":"病例一","questions":[)" Q("诊断", OPTS, "A") "," Q(
                     "治法", OPTS, "A") "]},"
                                        R"({"type":3,"stem":"病例二","questions":[)" Q(
                                            "诊断", OPTS, "A") "," Q("治法", OPTS, "A") "]}"),
                 {},
                 true,
                 Severity::Warning,
                 "",
                 ""},
        LintCase{"chapter_without_questions",
                 bank(R"({"type":1,"questions":[)" Q("问", OPTS, "A") "]}",
                      R"(,{"name":"乙","children":[{"name":"丙"}]})"),
                 {},
                 false,
                 Severity::Warning,
                 "chapters[1].children[0]（丙）",
                 "章节下没有题目"},
        LintCase{"case_group_of_one",
                 bank(R"({"type":3,"stem":"病例","questions":[)" Q("一", OPTS, "A") "]}"),
                 {},
                 false,
                 Severity::Warning,
                 "chapters[0].groups[0]（甲）",
                 "A3型题的题组只有1道题"},
        LintCase{"paper_of_known_questions",
                 bank(R"({"type":1,"questions":[)" Q("问", OPTS, "A") "," Q("答", OPTS, "B") "]}",
                      R"(],"papers":[{"name":"卷一","questions":[2,1]})"),
                 {},
                 true,
                 Severity::Error,
                 "",
                 ""},
        LintCase{"paper_names_a_question_not_in_the_bank",
                 bank(R"({"type":1,"questions":[)" Q("问", OPTS, "A") "]}",
                      R"(],"papers":[{"name":"卷一","questions":[1,99]})"),
                 {},
                 false,
                 Severity::Error,
                 "papers[0].questions[1]（卷一）",
                 "题库里没有编号为99的题目"},
        LintCase{"paper_names_a_question_twice",
                 bank(R"({"type":1,"questions":[)" Q("问", OPTS, "A") "," Q("答", OPTS, "B") "]}",
                      R"(],"papers":[{"name":"卷一","questions":[1,2,1]})"),
                 {},
                 false,
                 Severity::Error,
                 "papers[0].questions[2]（卷一）",
                 "编号为1的题目在试卷里出现了两次"}),
    [](const auto& info) { return std::string(info.param.name); });

// A type's one-letter keys, as many as given of each letter.
QByteArray keysOfType1(const QList<std::pair<char, int>>& counts)
{
    // Builds one A1 group whose questions are numbered "问1", "问2", … so no two stems match and the
    // duplicate-stem warning stays silent.
    QByteArray questions;
    // Counts across all letters, so every question text is unique even when the same letter
    // repeats.
    int n = 0;
    // `counts` gives, in order, each letter and how many keys use it; {{'A',2},{'B',1}} gives the
    // keys A, A, B.
    for (const auto& [letter, count] : counts) {
        for (int i = 0; i < count; ++i)
            questions += QByteArray(questions.isEmpty() ? "" : ",") + R"({"text":"问)" +
                         QByteArray::number(++n) + R"(","options":[)" OPTS R"(],"answer":")" +
                         QByteArray(1, letter) + R"(","prompt":"解"})";
    }
    // Wraps the questions in one type-1 group inside `bank`'s single chapter.
    return bank(QByteArray(R"({"type":1,"questions":[)" + questions + "]}").constData());
}

// With five options an even share is 20%. C holding 12 of 20 keys (60%) is reported, but 8 of 20
// (40%, exactly twice the even share) is not. The 19 keys in the last case are too few to be
// weighed at all, while 20 are enough.
TEST(LintBalanceTest, OneLetterHoldingTooManyKeysIsReported)
{
    struct Case {
        QList<std::pair<char, int>> counts;
        bool reported;
    };
    const Case cases[] = {
        {{{'A', 4}, {'B', 4}, {'C', 4}, {'D', 4}, {'E', 4}}, false},
        {{{'A', 2}, {'B', 2}, {'C', 12}, {'D', 2}, {'E', 2}}, true}, // 60% C
        {{{'A', 2}, {'B', 2}, {'C', 8}, {'D', 4}, {'E', 4}},
         false},                        // 40%: twice the share, not more
        {{{'C', 12}, {'A', 7}}, false}, // too few keys to weigh
    };
    // Each case is its own bank; a case expects either no findings at all or exactly the one
    // balance warning.
    for (const Case& c : cases) {
        const BankSource::ReadResult source = BankSource::parse(keysOfType1(c.counts));
        ASSERT_TRUE(source.content) << source.error.toStdString();
        const auto findings = BankCheck::check(*source.content, {});
        ASSERT_EQ(findings.size(), c.reported ? 1u : 0u);
        if (c.reported) {
            EXPECT_EQ(findings[0].severity, Severity::Warning);
            // The balance warning is placed on the question type, named by its display name,
            // rather than on any one question.
            EXPECT_EQ(findings[0].place, QStringLiteral("题型“A1型题”"));
            EXPECT_TRUE(
                findings[0].message.contains(QStringLiteral("20题的答案里有12题是C（60%）")))
                << findings[0].message.toStdString();
        }
    }
}

// Runs the real tool; `ORVANE_BANK_EXE` must be defined at compile time as the path of the
// executable.
TEST(BankCheckCommandTest, ErrorsStopTheBuildAndWarningsAreListed)
{
    QTemporaryDir dir;
    // Writes the JSON as bank.json inside a fresh subfolder and returns the folder, which is the
    // source the tool reads.
    const auto source = [&](const QString& name, const QByteArray& json) {
        QDir().mkpath(dir.filePath(name));
        QFile file(dir.filePath(name + QStringLiteral("/bank.json")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(json);
        return dir.filePath(name);
    };
    // Returns the exit code with stdout and stderr decoded as UTF-8; waits up to 60 seconds.
    const auto run = [](const QStringList& arguments) {
        QProcess process;
        process.start(QStringLiteral(ORVANE_BANK_EXE), arguments);
        process.waitForFinished(60000);
        return std::tuple{process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                          QString::fromUtf8(process.readAllStandardError())};
    };
    const QString faulty = source(QStringLiteral("faulty"),
                                  bank(R"({"type":1,"questions":[)" Q("问", OPTS, "F") "]}"));
    // `check` prints findings to stdout with an error prefix, followed by a count summary, and
    // exits with 1 when errors exist.
    const auto [checkCode, checkOut, checkErr] = run({QStringLiteral("check"), faulty});
    EXPECT_EQ(checkCode, 1);
    EXPECT_TRUE(checkOut.contains(QStringLiteral("错误 chapters[0].groups[0].questions[0].answer")))
        << checkOut.toStdString();
    EXPECT_TRUE(checkOut.contains(QStringLiteral("1 个错误，0 个提醒")));
    // `build` on the same faulty source must fail, print the error message on stderr, and leave no
    // zip behind.
    const auto [buildCode, buildOut, buildErr] =
        run({QStringLiteral("build"), faulty, dir.filePath(QStringLiteral("faulty.zip"))});
    EXPECT_NE(buildCode, 0);
    EXPECT_TRUE(buildErr.contains(QStringLiteral("F没有对应的选项"))) << buildErr.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("faulty.zip"))));

    // This question has no prompt, which is only a warning, so the build should still go through.
    const QString warned = source(
        QStringLiteral("warned"),
        bank(R"({"type":1,"questions":[{"text":"问","options":[)" OPTS R"(],"answer":"A"}]})"));
    const auto [warnCode, warnOut, warnErr] =
        run({QStringLiteral("build"), warned, dir.filePath(QStringLiteral("warned.zip"))});
    // Warnings from `build` go to stderr, with the prompt field as their place, and the zip is
    // still written.
    EXPECT_EQ(warnCode, 0) << warnErr.toStdString();
    EXPECT_TRUE(warnErr.contains(QStringLiteral("提醒 chapters[0].groups[0].questions[0].prompt")))
        << warnErr.toStdString();
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("warned.zip"))));
}

} // namespace
