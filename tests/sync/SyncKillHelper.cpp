// One sync of a subject from a device's bank and store, set up as a session
// sets it up, run to its end unless the kill trial kills it on the way. Says
// "ready" once store and bank are open, as the run starts (the kills fall on
// the run, not on key derivation), and "synced SENT RECEIVED" when it has
// ended well.
// The session token comes in ORVANE_SYNC_TOKEN, never on the command line.
#include "bank/DatabaseManager.h"
#include "prep/UserStore.h"
#include "sync/ProgressJournal.h"
#include "sync/SyncRun.h"
#include "workspace/Configuration.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString token = qEnvironmentVariable("ORVANE_SYNC_TOKEN");
    if (args.size() != 5 || token.isEmpty()) {
        std::fprintf(stderr, "usage: ORVANE_SYNC_TOKEN=... sync-kill-helper BANK STORE SERVICE "
                             "SUBJECT\n");
        return 2;
    }
    const QString bankPath = args.at(1);
    const QString subject = args.at(4);
    std::shared_ptr<UserStore> store = UserStore::open(args.at(2));
    DatabaseManager bank([bankPath] { return bankPath; }, Configuration::bankPassphrase());
    bank.setQuestionFieldObservers(
        [store, subject] { return ProgressJournal::into(store, subject); });
    if (!store || !bank.openDataBase())
        return 1;
    SyncRun run({args.at(3), token, subject}, store, bank);
    QObject::connect(&run, &SyncRun::finished, &app, [](const SyncOutcome& outcome) {
        if (outcome.synced())
            std::printf("synced %d %d\n", outcome.sent, outcome.received);
        else
            std::printf("failed %s\n", outcome.message.toUtf8().constData());
        std::fflush(stdout);
        QCoreApplication::exit(outcome.synced() ? 0 : 3);
    });
    std::printf("ready\n");
    std::fflush(stdout);
    run.start();
    return app.exec();
}
