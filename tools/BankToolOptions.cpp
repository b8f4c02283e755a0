/*
 * Turns the tool's argument list into a Parsed result: a command with its operands and options to
 * run, or help, version or error text to print. The command word is looked at before parsing, so
 * the parser is set up with just that command's positional arguments and options. A missing or
 * unknown command gets a parser that describes all commands instead. After Qt's parser has run,
 * help and version answer first; then the operands are counted and the command's options are
 * checked into a BankToolOptions.
 */
#include "tools/BankToolOptions.h"

#include <QCommandLineParser>

#include <optional>

namespace {

using Parsed = BankToolOptions::Parsed;
using Outcome = BankToolOptions::Outcome;

// Largest count that --questions and --chapters accept; a larger value is reported as an error.
constexpr qint64 kMaxSynthCount = 10'000'000;

// The help description used when the command word is missing or is not one of the six; each
// command's own help text comes from describe.
const QString kCommands = QStringLiteral(
    "Builds, exports, synthesises and publishes question bank archives.\n"
    "Commands (each with its own --help):\n"
    "  build SOURCE OUT.zip      SOURCE: bank.json, or a folder with bank.json and images/\n"
    "  check SOURCE              lists what is wrong with a source before it is built\n"
    "  import SHEET OUT/         a spreadsheet (.xlsx, .ods, .csv) as a source folder\n"
    "  export BANK.db OUT.json|OUT.xlsx   a bank database as a source document or spreadsheet\n"
    "  synth OUT.zip|OUT.db      a generated bank of a chosen size\n"
    "  publish ARCHIVE --data DIR …   adds or replaces one subject of a service\n"
    "The bank passphrase is the configured one (ORVANE_BANK_PASSPHRASE overrides it).");

Parsed failure(const QString& why)
{
    return {Outcome::Error, {}, why};
}

// A positional argument's name and help as C strings, so the command branches can list them as
// brace initialisers. The name is read as Latin-1 and the description as UTF-8.
struct Positional {
    const char* name;
    const char* description;
};

// The command's parser, with its positional arguments after the command.
void describe(QCommandLineParser& parser, const QString& command, const QString& description,
              std::initializer_list<Positional> positionals)
{
    parser.setApplicationDescription(description);
    // The command itself is the first positional argument, which is why operands drops the first
    // word.
    parser.addPositionalArgument(command, QStringLiteral("The command."));
    for (const Positional& p : positionals)
        parser.addPositionalArgument(QString::fromLatin1(p.name), QString::fromUtf8(p.description));
}

// The positional arguments past the command, when there are exactly `count`.
std::optional<QStringList> operands(const QCommandLineParser& parser, qsizetype count,
                                    QString& error)
{
    // With count 2, the words [a] give "build needs 2 arguments.". The words [a, b, c] name c, the
    // first word past the expected ones.
    const QStringList words = parser.positionalArguments().mid(1);
    if (words.size() == count)
        return words;
    error = words.size() < count ? QStringLiteral("%1 needs %2 arguments.")
                                       .arg(parser.positionalArguments().first())
                                       .arg(count)
                                 : QStringLiteral("Unexpected argument '%1'.").arg(words.at(count));
    return std::nullopt;
}

} // namespace

Parsed BankToolOptions::parse(const QStringList& arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    // The command is the word after the program, and it is empty when there is none. When it is an
    // option such as --help, it matches no branch below, so the parser gets the general
    // description and --help still prints the command list.
    const QString command = arguments.value(1);
    BankToolOptions options;

    // The numbers in brackets are help text only. When an option is absent, the value already in
    // options.synth is kept (see the synth case).
    const QCommandLineOption questions(QStringLiteral("questions"),
                                       QStringLiteral("Questions in the bank (50000)."),
                                       QStringLiteral("N"));
    const QCommandLineOption chapters(QStringLiteral("chapters"),
                                      QStringLiteral("Leaf chapters (500)."), QStringLiteral("M"));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("Random seed (1)."),
                                  QStringLiteral("S"));
    const QCommandLineOption untyped(
        QStringLiteral("untyped"),
        QStringLiteral("Columns without types, values stored as text, as publishers' banks "
                       "often are."));
    const QCommandLineOption noIndexes(QStringLiteral("no-indexes"),
                                       QStringLiteral("Without the loaders' indexes."));
    using Publication = BankToolOptions::Publication;
    // Ties each publish option, through a pointer to member, to the Publication field it fills, so
    // one loop registers the options and another copies their values. The required flag marks the
    // options whose empty value is an error.
    struct PublishOption {
        QCommandLineOption option;
        QString Publication::*field;
        bool required;
    };
    const auto publishOption = [](const char* name, const char* description, const char* value,
                                  QString Publication::*field, bool required) {
        return PublishOption{QCommandLineOption(QString::fromLatin1(name),
                                                QString::fromUtf8(description),
                                                QString::fromLatin1(value)),
                             field, required};
    };
    // Listing order is checking order, so when several required options are absent, the first one
    // in this list is reported.
    const PublishOption publishing[] = {
        publishOption("data", "The service's data folder (required).", "DIR",
                      &Publication::dataFolder, true),
        publishOption("profession", "The profession the subject is listed under (required).",
                      "NAME", &Publication::profession, true),
        publishOption("subject", "The subject's name (required).", "NAME", &Publication::subject,
                      true),
        publishOption("dir1", "The first part of the subject's folder (required).", "A",
                      &Publication::dir1, true),
        publishOption("dir2", "The second part of the subject's folder (required).", "B",
                      &Publication::dir2, true),
        publishOption("ver", "The bank's version (required).", "V", &Publication::version, true),
        publishOption("region", "The region (全国).", "NAME", &Publication::region, false),
        publishOption("icon", "The profession's icon.", "STEM", &Publication::icon, false),
    };

    // An unknown command is reported only after parsing, so --help and --version still answer.
    bool known = true;
    if (command == u"build") {
        options.command = Command::Build;
        describe(parser, command, QStringLiteral("Builds a bank archive from its source."),
                 {{"SOURCE", "bank.json, or a folder with bank.json and images/"},
                  {"OUT.zip", "the archive"}});
    } else if (command == u"export") {
        options.command = Command::Export;
        describe(parser, command,
                 QStringLiteral("Writes the rows of a bank database as a source document, or as "
                                "the spreadsheet import reads when OUT ends in .xlsx."),
                 {{"BANK.db", "the bank database"},
                  {"OUT", "OUT.json for the source document, OUT.xlsx for the spreadsheet"}});
    } else if (command == u"import") {
        options.command = Command::Import;
        describe(parser, command,
                 QStringLiteral("Writes a source folder from a spreadsheet of questions, one row a "
                                "question, with the pictures of the images/ folder beside it. "
                                "Lists every row it could not take; exit status 1 when there "
                                "was one."),
                 {{"SHEET", "questions.xlsx, .ods or .csv (UTF-8 or GB18030)"},
                  {"OUT", "a new folder for bank.json and images/"}});
    } else if (command == u"check") {
        options.command = Command::Check;
        describe(parser, command,
                 QStringLiteral("Lists the errors (which stop build) and warnings of a source; "
                                "exit status 1 when there is an error."),
                 {{"SOURCE", "bank.json, or a folder with bank.json and images/"}});
    } else if (command == u"synth") {
        options.command = Command::Synth;
        describe(parser, command, QStringLiteral("Generates a bank of a chosen size."),
                 {{"OUT", "OUT.zip for an archive, OUT.db for a bare database"}});
        // These options are added only for synth; given to another command they are unknown, and
        // parser.parse fails.
        parser.addOptions({questions, chapters, seed, untyped, noIndexes});
    } else if (command == u"publish") {
        options.command = Command::Publish;
        describe(parser, command, QStringLiteral("Adds or replaces one subject of a service."),
                 {{"ARCHIVE", "the bank archive"}});
        for (const PublishOption& p : publishing)
            parser.addOption(p.option);
    } else {
        known = false;
        parser.setApplicationDescription(kCommands);
        parser.addPositionalArgument(
            QStringLiteral("command"),
            QStringLiteral("build, check, import, export, synth or publish"));
    }

    // parse, not process, so help and errors come back as text instead of ending the program.
    if (!parser.parse(arguments))
        return failure(parser.errorText());
    if (parser.isSet(help))
        return {Outcome::Help, {}, parser.helpText()};
    if (parser.isSet(version))
        return {Outcome::Version,
                {},
                QStringLiteral("orvane-bank %1\n").arg(QStringLiteral(ORVANE_BANK_VERSION))};
    // Checked after help and version, so a line holding only --version still answers.
    if (command.isEmpty() || command.startsWith(u'-'))
        return failure(QStringLiteral("No command given."));
    if (!known)
        return failure(QStringLiteral("Unknown command '%1'.").arg(command));

    QString error;
    switch (options.command) {
    case Command::Build:
    case Command::Export:
    case Command::Import:
        // On a wrong count, operands fills error and leaves the fields empty; the error is
        // returned after the switch.
        if (const auto words = operands(parser, 2, error)) {
            options.input = words->at(0);
            options.output = words->at(1);
        }
        break;
    case Command::Check:
        if (const auto words = operands(parser, 1, error))
            options.input = words->at(0);
        break;
    case Command::Synth:
        if (const auto words = operands(parser, 1, error))
            options.output = words->at(0);
        // Each pair links an option to the synth field it sets. --questions 2000 stores 2000,
        // while "-5", "2x" or a value over ten million sets the error.
        for (const auto& [option, value] : {std::pair{&questions, &options.synth.questions},
                                            std::pair{&chapters, &options.synth.chapters}}) {
            bool ok = true;
            const qint64 n = parser.isSet(*option) ? parser.value(*option).toLongLong(&ok) : *value;
            if (!ok || n < 0 || n > kMaxSynthCount)
                error = QStringLiteral("--%1 needs a whole number from 0 to %2.")
                            .arg(option->names().first())
                            .arg(kMaxSynthCount);
            *value = int(n);
        }
        if (parser.isSet(seed)) {
            bool ok = false;
            options.synth.seed = parser.value(seed).toUInt(&ok);
            if (!ok)
                error = QStringLiteral("--seed needs a whole number.");
        }
        if (parser.isSet(untyped))
            options.layout.types = BankSchema::ColumnTypes::Untyped;
        // Indexes are on unless --no-indexes is given; --untyped is the only column choice offered
        // here.
        options.layout.indexes = !parser.isSet(noIndexes);
        break;
    case Command::Publish: {
        if (const auto words = operands(parser, 1, error))
            options.input = words->at(0);
        // A value given on the line overwrites the field, and an unset field keeps its initial
        // value, so region falls back to its default. Because error is set only while it is still
        // empty, an operand error or the first missing required option is the one reported.
        for (const PublishOption& p : publishing) {
            QString& field = options.publication.*p.field;
            if (parser.isSet(p.option))
                field = parser.value(p.option);
            if (p.required && field.isEmpty() && error.isEmpty())
                error = QStringLiteral("publish needs --%1.").arg(p.option.names().first());
        }
        break;
    }
    }
    // Any message makes the whole line an Error outcome, even when some values were read.
    if (!error.isEmpty())
        return failure(error);
    return {Outcome::Run, std::move(options), {}};
}
