#include "bench/SyntheticBankFixture.h"

#include "tools/BankDatabase.h"
#include "tools/SyntheticBank.h"
#include "workspace/Configuration.h"

#include <QDir>
#include <QFileInfo>

SyntheticBankFixture::SyntheticBankFixture()
{
    model = std::make_unique<ExamModel>([this]() -> DatabaseManager& { return *manager; },
                                        dir.filePath(QStringLiteral("Documents")),
                                        dir.filePath(QStringLiteral("Caches")));
    model->setUserName(QStringLiteral("bench"));
    model->dbModel().saveCurrentDBPath(folder());
    QDir().mkpath(QFileInfo(model->DBPath()).absolutePath());
    const QString error = BankDatabase::write(synthesizeBank({50000, 500, 1}), model->DBPath(),
                                              Configuration::bankPassphrase(),
                                              {BankSchema::ColumnTypes::Untyped, false});
    if (!error.isEmpty())
        qFatal("cannot write the synthetic bank: %s", qPrintable(error));
    manager = std::make_unique<DatabaseManager>([this] { return model->DBPath(); },
                                                Configuration::bankPassphrase());
    manager->openDataBase();
}
