#pragma once

#include "prep/SyncRecords.h"
#include "sync/SyncRun.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

class DatabaseManager;
class UserStore;

// When the signed-in account's progress is synced: at sign-in, after each
// practice run, every few minutes while changes wait, and when the user asks;
// one run at a time (a request during a run starts another after it). Nothing
// here blocks studying: what cannot go up waits in the store. Main thread.
class SyncController : public QObject {
    Q_OBJECT

public:
    // Hands the account's live session token to done (empty when none is kept).
    using TokenFinder = std::function<void(QObject* context, std::function<void(QString)> done)>;
    struct Access {
        QString serviceUrl;
        TokenFinder findToken;
    };
    using StoreProvider = std::function<std::shared_ptr<UserStore>()>;
    using SubjectProvider = std::function<QString()>;

    // How often waiting changes are tried again while the application is open.
    static constexpr int kRetryMinutes = 3;

    SyncController(StoreProvider store, SubjectProvider subject, DatabaseManager& bank,
                   QObject* parent = nullptr);
    ~SyncController() override;

    // Where and how to sync; until given, nothing is synced. Syncs at once.
    void setAccess(Access access);
    bool hasAccess() const { return bool(m_access.findToken); }

    void syncNow();
    // Stops for good: a run under way is abandoned (what it finished is kept).
    void stop();
    // A last sync as the account signs out: after the run under way, one
    // more for what changed since, then stops and tells done, whatever came
    // of it; after kLastSyncSeconds it stops where it is. What did not go up
    // waits in the account's store for its next sign-in.
    void syncThenStop(QObject* context, std::function<void()> done);
    static constexpr int kLastSyncSeconds = 10;

    // What the 同步 row shows.
    struct Status {
        bool running = false;
        QDateTime lastSync; // invalid: never
        int waiting = 0;
        std::optional<SyncOutcome> lastOutcome;
    };
    const Status& status() const { return m_status; }
    // Reads the subject's queue and last sync again (off the main thread).
    void refreshStatus();

signals:
    void statusChanged();
    // A run has ended (after the status is updated).
    void finished(const SyncOutcome& outcome);

private:
    void startRun(const QString& token);
    // A run has ended with nothing asked for after it.
    void idle();

    StoreProvider m_store;
    SubjectProvider m_subject;
    DatabaseManager& m_bank;
    Access m_access;
    Status m_status;
    bool m_again = false;
    bool m_stopped = false;
    std::unique_ptr<SyncRun> m_run;
    std::function<void()> m_whenIdle; // the sign-out waiting for its last sync
    QTimer m_retry;
    QTimer m_lastSyncLimit;
    QThreadPool m_pool;
};
