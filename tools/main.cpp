// orvane-bank: builds, exports, synthesises and publishes question bank archives.
#include "server/PublishedCatalogue.h"
#include "tools/BankArchive.h"
#include "tools/BankDatabase.h"
#include "tools/BankSource.h"
#include "tools/BankToolOptions.h"
#include "tools/SyntheticBank.h"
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

int build(const BankToolOptions& options)
{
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
    const QByteArray document = BankSource::write(*bank.content, &warnings);
    for (const QString& warning : warnings)
        err() << "orvane-bank: warning: " << warning << Qt::endl;
    QSaveFile out(options.output);
    if (!out.open(QIODevice::WriteOnly) || out.write(document) != document.size() || !out.commit())
        return fail(QStringLiteral("cannot write %1").arg(options.output));
    return 0;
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
    case BankToolOptions::Command::Synth: return synth(parsed.options);
    case BankToolOptions::Command::Publish: return publish(parsed.options);
    }
    return 2;
}
