/*
 * Writes encrypted synthetic banks and builds a fixture that installs one as the current bank of
 * user "bench" inside its own temporary folder. The constructor's order matters: the settings must
 * name the folder before the bank path is derived from it, the bank must be written before the
 * manager opens it, and the model needs both manager and settings.
 */
#include "bench/SyntheticBankFixture.h"

#include "tools/BankDatabase.h"
#include "tools/SyntheticBank.h"
#include "workspace/BankLocation.h"
#include "workspace/Configuration.h"

#include <QDir>
#include <QFileInfo>

void writeSyntheticBank(const SyntheticBankShape& shape, const QString& path)
{
    // The bank file's parent folder is created first, so the write does not fail on a missing
    // folder.
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QString error = BankDatabase::write(synthesizeBank({shape.questions, shape.chapters, 1}),
                                              path, Configuration::bankPassphrase(), shape.layout);
    if (!error.isEmpty())
        qFatal("cannot write the synthetic bank: %s", qPrintable(error));
}

SyntheticBankFixture::SyntheticBankFixture(const SyntheticBankShape& shape)
{
    settings = std::make_unique<DBPathModel>(QStringLiteral("bench"),
                                             dir.filePath(QStringLiteral("Documents")));
    settings->saveCurrentDBPath(folder());
    dbPath = BankLocation(dir.filePath(QStringLiteral("Caches")), folder()).DBPath();
    writeSyntheticBank(shape, dbPath);
    // The lambda captures this and reads dbPath at each call, so the manager follows the member's
    // current value.
    manager = std::make_unique<DatabaseManager>([this] { return dbPath; },
                                                Configuration::bankPassphrase());
    manager->openDataBase();
    model = std::make_unique<ExamModel>(*manager, *settings);
}
