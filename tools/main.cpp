// orvane-bank: checks, builds, imports, exports, synthesises and publishes question banks.
#include "server/PublishedCatalogue.h"
#include "tools/BankArchive.h"
#include "tools/BankCheck.h"
#include "tools/BankDatabase.h"
#include "tools/BankSource.h"
#include "tools/BankToolOptions.h"
#include "tools/SourceFolder.h"
#include "tools/SyntheticBank.h"
#include "tools/sheet/SpreadsheetExport.h"
#include "tools/sheet/SpreadsheetImport.h"
#include "workspace/Configuration.h"

#include <QCoreApplication>
#include <QSaveFile>
#include <QTextStream>

namespace {

QTextStream& err()
{
    static QTextStream stream(stderr);
    return stream;
}

int fail(const QString& message)
{
    err() << "orvane-bank: " << message << Qt::endl;
    return 1;
}

// Lists the check's findings on stream; false when there is an error.
bool listFindings(const BankCheck::SourceResult& checked, QTextStream& stream)
{
    for (const BankCheck::Finding& finding : checked.findings)
        stream << BankCheck::describe(finding) << Qt::endl;
    return BankCheck::errorCount(checked.findings) == 0;
}

int check(const BankToolOptions& options)
{
    const BankCheck::SourceResult checked = BankCheck::checkSource(options.input);
    if (!checked.error.isEmpty())
        return fail(checked.error);
    QTextStream out(stdout);
    const bool clean = listFindings(checked, out);
    const qsizetype errors = BankCheck::errorCount(checked.findings);
    out << QStringLiteral("检查完毕：%1 个错误，%2 个提醒")
               .arg(errors)
               .arg(qsizetype(checked.findings.size()) - errors)
        << Qt::endl;
    return clean ? 0 : 1;
}

int build(const BankToolOptions& options)
{
    const BankCheck::SourceResult checked = BankCheck::checkSource(options.input);
    if (!checked.error.isEmpty())
        return fail(checked.error);
    if (!listFindings(checked, err()))
        return fail(QStringLiteral("%1 个错误，没有生成题库（orvane-bank check 列出全部问题）")
                        .arg(BankCheck::errorCount(checked.findings)));
    const BankSource::ReadResult source = BankSource::read(options.input);
    if (!source.content)
        return fail(source.error);
    const QString error =
        BankArchive::build(*source.content, options.output, Configuration::bankPassphrase());
    if (!error.isEmpty())
        return fail(error);
    QTextStream(stdout) << "built " << options.output << ": " << source.content->questions.size()
                        << " questions in " << source.content->chapters.size() << " chapters"
                        << Qt::endl;
    return 0;
}

int exportBank(const BankToolOptions& options)
{
    const BankDatabase::ReadResult bank =
        BankDatabase::read(options.input, Configuration::bankPassphrase());
    if (!bank.content)
        return fail(bank.error);
    QStringList warnings;
    if (options.output.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive)) {
        const QString error = SpreadsheetExport::write(*bank.content, options.output, &warnings);
        for (const QString& warning : warnings)
            err() << "orvane-bank: warning: " << warning << Qt::endl;
        return error.isEmpty() ? 0 : fail(error);
    }
    const QByteArray document = BankSource::write(*bank.content, &warnings);
    for (const QString& warning : warnings)
        err() << "orvane-bank: warning: " << warning << Qt::endl;
    QSaveFile out(options.output);
    if (!out.open(QIODevice::WriteOnly) || out.write(document) != document.size() || !out.commit())
        return fail(QStringLiteral("cannot write %1").arg(options.output));
    return 0;
}

int importSheet(const BankToolOptions& options)
{
    const SpreadsheetImport::Result imported = SpreadsheetImport::importFile(options.input);
    QTextStream out(stdout);
    for (const QString& line : imported.report.lines())
        out << line << Qt::endl;
    if (!imported.content)
        return 1;
    const QString error = SourceFolder::write(*imported.content, options.output);
    if (!error.isEmpty())
        return fail(error);
    out << QStringLiteral("导入 %1 道题（%2 个章节）到 %3；%4 行没有导入")
               .arg(imported.content->questions.size())
               .arg(imported.content->chapters.size())
               .arg(options.output)
               .arg(imported.report.refusedRows())
        << Qt::endl;
    return imported.report.anyRefused() ? 1 : 0;
}

int synth(const BankToolOptions& options)
{
    const BankContent bank = synthesizeBank(options.synth);
    const QString error = options.output.endsWith(QStringLiteral(".db"))
                              ? BankDatabase::write(bank, options.output,
                                                    Configuration::bankPassphrase(), options.layout)
                              : BankArchive::build(bank, options.output,
                                                   Configuration::bankPassphrase(), options.layout);
    return error.isEmpty() ? 0 : fail(error);
}

int publish(const BankToolOptions& options)
{
    const BankToolOptions::Publication& p = options.publication;
    const PublishedCatalogue::Subject subject{p.profession, p.region, p.icon,   p.subject,
                                              p.dir1,       p.dir2,   p.version};
    const QString error = PublishedCatalogue(p.dataFolder).publish(options.input, subject);
    return error.isEmpty() ? 0 : fail(error);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const BankToolOptions::Parsed parsed = BankToolOptions::parse(app.arguments());
    switch (parsed.outcome) {
    case BankToolOptions::Outcome::Help:
    case BankToolOptions::Outcome::Version: QTextStream(stdout) << parsed.text; return 0;
    case BankToolOptions::Outcome::Error:
        err() << "orvane-bank: " << parsed.text << "\nTry 'orvane-bank --help' for the commands."
              << Qt::endl;
        return 2;
    case BankToolOptions::Outcome::Run: break;
    }
    switch (parsed.options.command) {
    case BankToolOptions::Command::Build: return build(parsed.options);
    case BankToolOptions::Command::Export: return exportBank(parsed.options);
    case BankToolOptions::Command::Import: return importSheet(parsed.options);
    case BankToolOptions::Command::Check: return check(parsed.options);
    case BankToolOptions::Command::Synth: return synth(parsed.options);
    case BankToolOptions::Command::Publish: return publish(parsed.options);
    }
    return 2;
}
