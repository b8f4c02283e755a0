#pragma once

#include "bank/DatabaseManager.h"
#include "engine/ExamModel.h"
#include "workspace/DBPathModel.h"

#include <QTemporaryDir>

#include <memory>

// A synthetic bank of 50,000 questions in 500 chapters, made as publishers
// make banks (columns without types, values stored as text, no indexes),
// installed as the current bank of user "bench" and opened by its own
// manager: the first open adds the loaders' indexes.
struct SyntheticBankFixture {
    SyntheticBankFixture();

    // The bank's folder, which is also the subject's name in the user's store.
    static QString folder() { return QStringLiteral("synth_bank"); }

    QTemporaryDir dir;
    std::unique_ptr<DBPathModel> settings;
    QString dbPath;
    std::unique_ptr<DatabaseManager> manager;
    std::unique_ptr<ExamModel> model;
};
