#pragma once

#include "prep/SyncRecords.h"
#include "sync/SyncWire.h"

#include <QObject>
#include <QString>
#include <QThreadPool>

#include <memory>

class DatabaseManager;
class HttpRequest;
class UserStore;

// Where and as whom a subject is synced.
struct SyncTarget {
    QString serviceUrl;
    QString token; // the account's session token
    QString subject;
};

// How a run ended, in words the 同步 row can show.
struct SyncOutcome {
    enum class Kind { Synced, Offline, SignInNeeded, Refused, NotSaved };
    Kind kind = Kind::Synced;
    QString message;  // empty when synced
    int sent = 0;     // changes the service took from this device
    int received = 0; // changes from other devices now held here

    bool synced() const { return kind == Kind::Synced; }
};

// One sync of one subject: the progress made before sync began is queued
// once, the queued changes go up in batches, then the service's changes since
// the cursor come down in pages and each field takes the later of its two
// values. Every step keeps what it has done: a run cut short anywhere (no
// network, the application closed) resends or rereads at most one batch or
// page next time, and the service keeps a change once by its id. Store and
// bank work runs on a thread of the run's own; the network on the main
// thread. The store and bank must outlive the run; destroying it waits for
// its store or bank step under way.
class SyncRun : public QObject {
    Q_OBJECT

public:
    SyncRun(SyncTarget target, std::shared_ptr<UserStore> store, DatabaseManager& bank,
            QObject* parent = nullptr);
    ~SyncRun() override;

    void start();

signals:
    void finished(const SyncOutcome& outcome);

private:
    // Queues what was held before sync began, once; and after the bank was
    // made afresh, reads the service's changes from the start again.
    void prepareStore();
    void pushNext();
    void pullNext(qint64 since);
    // Sends request, with the token; answered hears a 200's body, anything
    // else ends the run.
    void send(HttpRequest* request, std::function<void(const QByteArray&)> answered);
    void finish(SyncOutcome::Kind kind, const QString& message = {});

    SyncTarget m_target;
    std::shared_ptr<UserStore> m_store;
    DatabaseManager& m_bank;
    QString m_bankPath; // the subject's bank when the run started
    int m_unsendable = 0;
    SyncOutcome m_outcome;
    bool m_done = false;
    QThreadPool m_pool;
};
