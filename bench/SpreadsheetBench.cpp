// A school's 50,000-question spreadsheet: importing it (target under 10 s)
// beside reading its cells alone with orcus, and checking the source it
// becomes (target under 2 s), alone and after reading the source, beside
// reading that source alone. The workbook
// is the synthetic bank exported by orvane-bank's own export, with blanks in
// its fill-in stems and the pictures its markers name beside it.
#include "tools/BankCheck.h"
#include "tools/BankSource.h"
#include "tools/SyntheticBank.h"
#include "tools/sheet/SpreadsheetExport.h"
#include "tools/sheet/SpreadsheetImport.h"
#include "tools/sheet/SpreadsheetReader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Builds the exported workbook and everything derived from it once. The five benchmarks share it
// through fixture(), so only their loops are timed.
struct Fixture {
    Fixture()
    {
        BankContent bank = synthesizeBank({50000, 500, 1});
        // Maps each group's cateListId to its queTypeId, so a question's type can be looked up by
        // its own cateListId.
        QHash<QString, QString> typeOfGroup;
        for (const GroupRow& group : bank.groups)
            typeOfGroup.insert(group.cateListId, group.queTypeId);
        for (QuestionRow& question : bank.questions) {
            // Questions in groups whose type id is "10" get a "____" blank added to the stem and a
            // fixed answer before export.
            if (typeOfGroup.value(question.cateListId) == u"10") {
                question.queText += QStringLiteral("____");
                question.answer = QStringLiteral("答案");
            }
        }
        // The workbook and the images folder live in the temporary dir and are removed with the
        // fixture.
        workbook = dir.filePath(QStringLiteral("题库.xlsx"));
        const QString error = SpreadsheetExport::write(bank, workbook);
        if (!error.isEmpty())
            qFatal("cannot export: %s", qPrintable(error));
        QDir().mkpath(dir.filePath(QStringLiteral("images")));
        // Writes seven zero-byte files, images/fig0.png to fig6.png, beside the workbook before it
        // is imported.
        for (int i = 0; i < 7; ++i)
            QFile(dir.filePath(QStringLiteral("images/fig%1.png").arg(i)))
                .open(QIODevice::WriteOnly);
        // Imports once outside timing and stops the run unless the import yields content with no
        // refusals. The source and picture list below are taken from this result.
        const SpreadsheetImport::Result imported = SpreadsheetImport::importFile(workbook);
        if (!imported.content || imported.report.anyRefused())
            qFatal("the workbook does not import cleanly");
        // Writes the imported content as bank source, then parses that text back. BM_Check
        // therefore checks the same content that BM_ReadAndCheckSource rebuilds in each iteration.
        source = BankSource::write(*imported.content);
        parsed = *BankSource::parse(source).content;
        for (const ImageFile& image : imported.content->images)
            pictures.append(image.name);
    }
    QTemporaryDir dir;
    QString workbook;
    QByteArray source;
    BankContent parsed;
    QStringList pictures;
};

Fixture& fixture()
{
    // Built on the first call, which each benchmark makes before its loop, so the fixture's cost
    // is never timed.
    static Fixture shared;
    return shared;
}

void BM_ReadCellsOnly(benchmark::State& state)
{
    const Fixture& f = fixture();
    size_t rows = 0;
    for (auto _ : state) {
        const SpreadsheetReader::Result read = SpreadsheetReader::read(f.workbook);
        // Counts the rows of the first sheet, or 0 when none was read. The counter reports the
        // last iteration's read.
        rows = read.sheets.empty() ? 0 : read.sheets.front().rows.size();
    }
    state.counters["rows"] = double(rows);
}

void BM_Import(benchmark::State& state)
{
    const Fixture& f = fixture();
    // Declared outside the loop so the counters can read the last import; they dereference its
    // content without a check.
    SpreadsheetImport::Result result;
    for (auto _ : state)
        result = SpreadsheetImport::importFile(f.workbook);
    state.counters["questions"] = double(result.content->questions.size());
    state.counters["refused"] = double(result.report.refusals().size());
}

void BM_ReadSourceOnly(benchmark::State& state)
{
    const Fixture& f = fixture();
    for (auto _ : state) {
        const BankSource::ReadResult read = BankSource::parse(f.source);
        benchmark::DoNotOptimize(read);
    }
}

void BM_Check(benchmark::State& state)
{
    const Fixture& f = fixture();
    std::vector<BankCheck::Finding> findings;
    for (auto _ : state)
        findings = BankCheck::check(f.parsed, f.pictures);
    state.counters["errors"] = double(BankCheck::errorCount(findings));
    // Warnings are all findings minus errors: 12 findings with 3 errors report 9 warnings.
    state.counters["warnings"] = double(findings.size()) - state.counters["errors"];
}

// What `orvane-bank check` does: reading the source, then checking it.
void BM_ReadAndCheckSource(benchmark::State& state)
{
    const Fixture& f = fixture();
    for (auto _ : state) {
        const BankSource::ReadResult read = BankSource::parse(f.source);
        benchmark::DoNotOptimize(BankCheck::check(*read.content, f.pictures));
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    using Function = void (*)(benchmark::State&);
    // Registered from a table so that every benchmark gets the same settings: milliseconds,
    // wall-clock time and exactly three iterations.
    const std::pair<const char*, Function> benchmarks[] = {
        {"BM_ReadCellsOnly", BM_ReadCellsOnly},           {"BM_Import", BM_Import},
        {"BM_ReadSourceOnly", BM_ReadSourceOnly},         {"BM_Check", BM_Check},
        {"BM_ReadAndCheckSource", BM_ReadAndCheckSource},
    };
    for (const auto& [name, function] : benchmarks)
        benchmark::RegisterBenchmark(name, function)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(3);
    // Runs after registration, so the command line's filter sees all five benchmarks.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
