// Runs one of the application's writes in a loop until it is killed, saying
// on standard output how far it got: "mark" answers questions in a bank,
// "install" installs a bank archive over and over; "move" hands the shared
// banks' progress of an older layout to their accounts, once.
#include "bank/DAO.h"
#include "bank/DatabaseManager.h"
#include "catalogue/BankInstaller.h"
#include "session/SharedProgressMove.h"
#include "workspace/Configuration.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThread>

#include <cstdio>

namespace {

int mark(const QString& bank)
{
    DatabaseManager manager([bank] { return bank; }, Configuration::bankPassphrase());
    if (!manager.openDataBase())
        return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    for (int round = 0;; ++round) {
        for (int id = 1; id <= 200; ++id) {
            auto question = std::make_shared<Question>();
            question->medicalId = QString::number(id);
            question->categoryTypeId = QStringLiteral("1");
            question->currentAnswer = QStringLiteral("A");
            DAO(manager).resultUpdateQ(question, true);
            std::printf("marked %d\n", id);
            std::fflush(stdout);
        }
    }
}

int install(const QString& subject)
{
    const QDir folder(subject);
    BankInstaller::setStepHook([](BankInstaller::Step) {
        QThread::msleep(15); // widens every step, so that a kill lands inside one
        return true;
    });
    std::printf("ready\n");
    std::fflush(stdout);
    for (int round = 2;; ++round) {
        QFile::remove(folder.filePath(QStringLiteral("MedicalDB.zip")));
        QFile::copy(folder.filePath(QStringLiteral("source.zip")),
                    folder.filePath(QStringLiteral("MedicalDB.zip")));
        const BankInstaller::Outcome outcome = BankInstaller::install(
            subject, QString::number(round), Configuration::bankPassphrase());
        std::printf("installed %d outcome %d\n", round, int(outcome));
        std::fflush(stdout);
    }
}

int move(const QString& documents, const QString& caches)
{
    std::printf("ready\n");
    std::fflush(stdout);
    const qsizetype moved =
        SharedProgressMove::run(documents, caches, Configuration::bankPassphrase()).size();
    std::printf("moved %lld\n", qlonglong(moved));
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args.at(1) == u"mark")
        return mark(args.at(2));
    if (args.size() == 3 && args.at(1) == u"install")
        return install(args.at(2));
    if (args.size() == 4 && args.at(1) == u"move")
        return move(args.at(2), args.at(3));
    std::fprintf(
        stderr, "usage: crash-helper mark BANK | install SUBJECT_FOLDER | move DOCUMENTS CACHES\n");
    return 2;
}
