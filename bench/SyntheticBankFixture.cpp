#include "bench/SyntheticBankFixture.h"

#include "tools/BankDatabase.h"
#include "tools/SyntheticBank.h"
#include "workspace/BankLocation.h"
#include "workspace/Configuration.h"

#include <QDir>
#include <QFileInfo>

SyntheticBankFixture::SyntheticBankFixture()
{
    settings = std::make_unique<DBPathModel>(QStringLiteral("bench"),
                                             dir.filePath(QStringLiteral("Documents")));
    settings->saveCurrentDBPath(folder());
    dbPath = BankLocation(dir.filePath(QStringLiteral("Caches")), folder()).DBPath();
    QDir().mkpath(QFileInfo(dbPath).absolutePath());
    const QString error = BankDatabase::write(synthesizeBank({50000, 500, 1}), dbPath,
                                              Configuration::bankPassphrase(),
                                              {BankSchema::ColumnTypes::Untyped, false});
    if (!error.isEmpty())
        qFatal("cannot write the synthetic bank: %s", qPrintable(error));
    manager = std::make_unique<DatabaseManager>([this] { return dbPath; },
                                                Configuration::bankPassphrase());
    manager->openDataBase();
    model = std::make_unique<ExamModel>(*manager, *settings);
}
