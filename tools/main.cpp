// orvane-bank: builds, exports, synthesises question bank archives.
#include "server/PublishedCatalogue.h"
#include "tools/BankArchive.h"
#include "tools/BankDatabase.h"
#include "tools/BankSource.h"
#include "tools/SyntheticBank.h"
#include "workspace/Configuration.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMap>
#include <QSaveFile>
#include <QStringList>
#include <QTextStream>

namespace {

constexpr char kUsage[] =
    "usage:\n"
    "  orvane-bank build SOURCE OUT.zip      SOURCE: bank.json, or a folder with bank.json and "
    "images/\n"
    "  orvane-bank export BANK.db OUT.json   the rows of a bank database as a source document\n"
    "  orvane-bank synth OUT.zip|OUT.db [--questions N] [--chapters M] [--seed S] [--untyped] "
    "[--no-indexes]\n"
    "                      --untyped: columns without types, values stored as text, as publishers' "
    "banks often are\n"
    "  orvane-bank publish ARCHIVE --data DIR --profession NAME --subject NAME --dir1 A --dir2 B "
    "--ver V\n"
    "                      [--region NAME] [--icon STEM]   adds or replaces one subject of a "
    "service\n"
    "The bank passphrase is the configured one (ORVANE_BANK_PASSPHRASE overrides it).\n";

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

int usage()
{
    err() << kUsage << Qt::flush;
    return 2;
}

int build(const QStringList& args)
{
    if (args.size() != 2)
        return usage();
    const BankSource::ReadResult source = BankSource::read(args.at(0));
    if (!source.content)
        return fail(source.error);
    const QString error =
        BankArchive::build(*source.content, args.at(1), Configuration::bankPassphrase());
    if (!error.isEmpty())
        return fail(error);
    QTextStream(stdout) << "built " << args.at(1) << ": " << source.content->questions.size()
                        << " questions in " << source.content->chapters.size() << " chapters"
                        << Qt::endl;
    return 0;
}

int exportBank(const QStringList& args)
{
    if (args.size() != 2)
        return usage();
    const BankDatabase::ReadResult bank =
        BankDatabase::read(args.at(0), Configuration::bankPassphrase());
    if (!bank.content)
        return fail(bank.error);
    QStringList warnings;
    const QByteArray document = BankSource::write(*bank.content, &warnings);
    for (const QString& warning : warnings)
        err() << "orvane-bank: warning: " << warning << Qt::endl;
    QSaveFile out(args.at(1));
    if (!out.open(QIODevice::WriteOnly) || out.write(document) != document.size() || !out.commit())
        return fail(QStringLiteral("cannot write %1").arg(args.at(1)));
    return 0;
}

int synth(const QStringList& args)
{
    if (args.isEmpty())
        return usage();
    SyntheticBankOptions options;
    BankSchema::Layout layout;
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args.at(i) == u"--untyped") {
            layout.types = BankSchema::ColumnTypes::Untyped;
            continue;
        }
        if (args.at(i) == u"--no-indexes") {
            layout.indexes = false;
            continue;
        }
        bool ok = i + 1 < args.size();
        const qint64 value = ok ? args.at(i + 1).toLongLong(&ok) : 0;
        if (!ok || value < 0 || value > 10'000'000)
            return usage();
        if (args.at(i) == u"--questions")
            options.questions = int(value);
        else if (args.at(i) == u"--chapters")
            options.chapters = int(value);
        else if (args.at(i) == u"--seed")
            options.seed = quint32(value);
        else
            return usage();
        ++i;
    }
    const BankContent bank = synthesizeBank(options);
    const QString out = args.at(0);
    const QString error =
        out.endsWith(QStringLiteral(".db"))
            ? BankDatabase::write(bank, out, Configuration::bankPassphrase(), layout)
            : BankArchive::build(bank, out, Configuration::bankPassphrase(), layout);
    return error.isEmpty() ? 0 : fail(error);
}

int publish(const QStringList& args)
{
    if (args.isEmpty() || args.size() % 2 != 1)
        return usage();
    QMap<QString, QString> options;
    for (qsizetype i = 1; i + 1 < args.size(); i += 2)
        options.insert(args.at(i), args.at(i + 1));
    const QStringList required{QStringLiteral("--data"),    QStringLiteral("--profession"),
                               QStringLiteral("--subject"), QStringLiteral("--dir1"),
                               QStringLiteral("--dir2"),    QStringLiteral("--ver")};
    for (const QString& option : required) {
        if (options.value(option).isEmpty())
            return fail(QStringLiteral("publish needs %1").arg(option));
    }
    PublishedCatalogue::Subject subject;
    subject.profession = options.value(QStringLiteral("--profession"));
    subject.region = options.value(QStringLiteral("--region"), QStringLiteral("全国"));
    subject.icon = options.value(QStringLiteral("--icon"));
    subject.name = options.value(QStringLiteral("--subject"));
    subject.dir1 = options.value(QStringLiteral("--dir1"));
    subject.dir2 = options.value(QStringLiteral("--dir2"));
    subject.version = options.value(QStringLiteral("--ver"));
    const QString error =
        PublishedCatalogue(options.value(QStringLiteral("--data"))).publish(args.at(0), subject);
    return error.isEmpty() ? 0 : fail(error);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return usage();
    const QString command = args.takeFirst();
    if (command == u"build")
        return build(args);
    if (command == u"export")
        return exportBank(args);
    if (command == u"synth")
        return synth(args);
    if (command == u"publish")
        return publish(args);
    return usage();
}
