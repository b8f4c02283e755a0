/*
 * Turns a preview source into an installed bank. build chooses import or read from the file's
 * suffix, and both paths append to one report and yield optional content. That content is written
 * as an archive at the bank's zip path and unpacked from its down path within the configured
 * limits. Each failure appends a line prefixed "orvane: " and returns with installed false, and
 * the counts are filled in only on success.
 */
#include "app/PreviewBank.h"

#include "catalogue/BankInstaller.h"
#include "tools/BankArchive.h"
#include "tools/BankCheck.h"
#include "tools/BankSource.h"
#include "tools/sheet/SpreadsheetImport.h"
#include "workspace/Configuration.h"

#include <QFileInfo>

#include <optional>

namespace PreviewBank {
namespace {

// The version the installer stamps: no catalogue ever compares it.
const QString kVersion = QStringLiteral("0");

QString failure(const QString& message)
{
    return QStringLiteral("orvane: ") + message;
}

// The check build runs; false, with the findings and the verdict in report,
// when it finds an error.
bool passesCheck(const std::vector<BankCheck::Finding>& findings, QStringList& report)
{
    // Every finding is reported, warnings included, but only the error count decides; for example,
    // three findings with one error give three lines, the verdict, and false.
    for (const BankCheck::Finding& finding : findings)
        report.append(BankCheck::describe(finding));
    const qsizetype errors = BankCheck::errorCount(findings);
    if (errors == 0)
        return true;
    report.append(failure(
        QStringLiteral("%1 个错误，没有生成题库（orvane-bank check 列出全部问题）").arg(errors)));
    return false;
}

std::optional<BankContent> readSource(const QString& source, QStringList& report)
{
    const BankCheck::SourceResult checked = BankCheck::checkSource(source);
    // A non-empty error means the source could not be checked at all, so nothing more is tried.
    if (!checked.error.isEmpty()) {
        report.append(failure(checked.error));
        return std::nullopt;
    }
    if (!passesCheck(checked.findings, report))
        return std::nullopt;
    // The source is read only after its check has passed; a failed read adds its error and yields
    // no content.
    BankSource::ReadResult read = BankSource::read(source);
    if (!read.content)
        report.append(failure(read.error));
    return std::move(read.content);
}

std::optional<BankContent> importSpreadsheet(const QString& source, QStringList& report)
{
    SpreadsheetImport::Result imported = SpreadsheetImport::importFile(source);
    // The import's own lines go first, whatever the outcome.
    report.append(imported.report.lines());
    if (!imported.content)
        return std::nullopt;
    // Content with no questions counts as a failure even though the import itself succeeded.
    if (imported.content->questions.empty()) {
        report.append(failure(QStringLiteral("没有导入任何题目，没有生成题库")));
        return std::nullopt;
    }
    // The note appears only when some rows were refused; for example, 40 questions in 3 chapters
    // with 2 refused rows gives one line giving all three numbers.
    if (imported.report.anyRefused())
        report.append(QStringLiteral("导入 %1 道题（%2 个章节）；%3 行没有导入，预览中没有这些题")
                          .arg(imported.content->questions.size())
                          .arg(imported.content->chapters.size())
                          .arg(imported.report.refusedRows()));
    // The pictures the import found are the ones a built source would hold.
    QStringList pictures;
    for (const ImageFile& image : imported.content->images)
        pictures.append(image.name);
    if (!passesCheck(BankCheck::check(*imported.content, pictures), report))
        return std::nullopt;
    return std::move(imported.content);
}

QString installFailure(BankInstaller::Outcome outcome)
{
    switch (outcome) {
    case BankInstaller::Outcome::OverLimit:
        return QStringLiteral("the built bank is over the archive limits a device accepts "
                              "(archive/maxBytes, archive/maxEntries, archive/maxRatio)");
    case BankInstaller::Outcome::Incomplete:
        return QStringLiteral("the built bank could not be unpacked (is the disk full?)");
    // Any other outcome is reported with its number.
    default:
        return QStringLiteral("the built bank could not be installed (installer outcome %1)")
            .arg(int(outcome));
    }
}

} // namespace

bool isSpreadsheet(const QString& source)
{
    const QFileInfo file(source);
    const QString suffix = file.suffix().toLower();
    // The suffix is compared in lower case, so Bank.CSV counts, but a folder named x.csv does not,
    // because isFile is false.
    return file.isFile() && (suffix == u"xlsx" || suffix == u"ods" || suffix == u"csv");
}

Built build(const QString& source, const BankLocation& bank, const QByteArray& passphrase)
{
    Built built;
    // Anything else, including a path that does not exist, goes to readSource, whose check reports
    // it.
    const std::optional<BankContent> content = isSpreadsheet(source)
                                                   ? importSpreadsheet(source, built.report)
                                                   : readSource(source, built.report);
    if (!content)
        return built;
    if (const QString error = BankArchive::build(*content, bank.zipPath(), passphrase);
        !error.isEmpty()) {
        built.report.append(failure(error));
        return built;
    }
    // The limits are read from Configuration on each build.
    const ExtractionLimits limits{Configuration::archiveMaxBytes(),
                                  Configuration::archiveMaxEntries(),
                                  Configuration::archiveMaxRatio()};
    const BankInstaller::Outcome outcome =
        BankInstaller::install(bank.downPath(), kVersion, passphrase, limits);
    if (outcome != BankInstaller::Outcome::Installed) {
        built.report.append(failure(installFailure(outcome)));
        return built;
    }
    built.installed = true;
    // The counts come from the content that was built, so they stay zero unless the install
    // succeeded.
    built.questions = qsizetype(content->questions.size());
    built.chapters = qsizetype(content->chapters.size());
    return built;
}

} // namespace PreviewBank
