#pragma once

#include "tools/BankSchema.h"
#include "tools/SyntheticBank.h"

#include <QString>
#include <QStringList>

// orvane-bank's command line: a command, its arguments and its options, read
// by one QCommandLineParser per command, apart from main so that every good
// and bad line can be tried without touching a bank.
class BankToolOptions {
public:
    enum class Command { Build, Export, Import, Check, Synth, Publish };
    enum class Outcome { Run, Help, Version, Error };
    struct Parsed;

    // arguments as QCoreApplication::arguments() gives them, program first.
    static Parsed parse(const QStringList& arguments);

    Command command = Command::Build;
    // build, check: the source; export: the database; import: the spreadsheet;
    // publish: the archive
    QString input;
    // build, synth: the archive (or, for synth, a .db); export: the JSON or
    // .xlsx; import: the source folder
    QString output;
    SyntheticBankOptions synth;
    BankSchema::Layout layout; // synth
    struct Publication {
        QString dataFolder;
        QString profession;
        QString region = QStringLiteral("全国");
        QString icon;
        QString subject;
        QString dir1;
        QString dir2;
        QString version;
    } publication;
};

struct BankToolOptions::Parsed {
    Outcome outcome = Outcome::Error;
    BankToolOptions options; // when the outcome is Run
    QString text;            // the help, the version, or what is wrong
};
