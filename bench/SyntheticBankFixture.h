#pragma once

#include "bank/DatabaseManager.h"
#include "engine/ExamModel.h"
#include "tools/BankSchema.h"
#include "workspace/DBPathModel.h"

#include <QTemporaryDir>

#include <memory>

// What a synthetic bank holds and how its columns are declared. The default
// is made as publishers make banks: columns without types, values stored as
// text, no indexes.
struct SyntheticBankShape {
    int questions = 50000;
    int chapters = 500;
    BankSchema::Layout layout{BankSchema::ColumnTypes::Untyped, false};
};

// Writes a bank of that shape into a new encrypted file at path, keyed with the
// application's bank passphrase; stops the process when it cannot.
void writeSyntheticBank(const SyntheticBankShape& shape, const QString& path);

// A synthetic bank (50,000 questions in 500 chapters unless told otherwise),
// installed as the current bank of user "bench" and opened by its own
// manager: the first open of an untyped bank adds the loaders' indexes.
struct SyntheticBankFixture {
    explicit SyntheticBankFixture(const SyntheticBankShape& shape = {});

    // The bank's folder, which is also the subject's name in the user's store.
    static QString folder() { return QStringLiteral("synth_bank"); }

    QTemporaryDir dir;
    std::unique_ptr<DBPathModel> settings;
    QString dbPath;
    std::unique_ptr<DatabaseManager> manager;
    std::unique_ptr<ExamModel> model;
};
