#include "sync/SyncController.h"

#include "platform/core/MainThread.h"
#include "prep/UserStore.h"

SyncController::SyncController(StoreProvider store, SubjectProvider subject, DatabaseManager& bank,
                               QObject* parent)
    : QObject(parent), m_store(std::move(store)), m_subject(std::move(subject)), m_bank(bank)
{
    m_pool.setMaxThreadCount(1);
    m_lastSyncLimit.setSingleShot(true);
    m_lastSyncLimit.setInterval(kLastSyncSeconds * 1000);
    connect(&m_lastSyncLimit, &QTimer::timeout, this, &SyncController::idle);
    m_retry.setInterval(kRetryMinutes * 60 * 1000);
    connect(&m_retry, &QTimer::timeout, this, [this] {
        std::shared_ptr<UserStore> store = m_store();
        const QString subject = m_subject();
        if (!store || subject.isEmpty() || m_run)
            return;
        runThenOnMainThread(
            m_pool, this, [store, subject] { return store->syncState(subject).waiting; },
            [this](int waiting) {
                if (waiting > 0)
                    syncNow();
            });
    });
}

SyncController::~SyncController()
{
    stop();
}

void SyncController::setAccess(Access access)
{
    m_access = std::move(access);
    m_retry.start();
    syncNow();
}

void SyncController::syncNow()
{
    if (m_stopped || !hasAccess())
        return;
    if (m_status.running) {
        m_again = true;
        return;
    }
    m_status.running = true;
    emit statusChanged();
    m_access.findToken(this, [this](const QString& token) {
        if (m_stopped)
            return;
        startRun(token);
    });
}

void SyncController::startRun(const QString& token)
{
    const auto end = [this](const SyncOutcome& outcome) {
        m_status.running = false;
        m_status.lastOutcome = outcome;
        refreshStatus();
        emit statusChanged();
        emit finished(outcome);
        if (std::exchange(m_again, false))
            syncNow();
        else
            idle();
    };
    std::shared_ptr<UserStore> store = m_store();
    const QString subject = m_subject();
    if (token.isEmpty()) {
        end({SyncOutcome::Kind::SignInNeeded, QStringLiteral("登录已过期，请重新登录后同步")});
        return;
    }
    if (subject.isEmpty()) {
        // Nothing to sync yet is no failure: the row keeps what it said.
        m_status.running = false;
        emit statusChanged();
        emit finished({SyncOutcome::Kind::NotSaved, QStringLiteral("请先选择科目")});
        m_again = false;
        idle();
        return;
    }
    m_run = std::make_unique<SyncRun>(SyncTarget{m_access.serviceUrl, token, subject},
                                      std::move(store), m_bank);
    connect(m_run.get(), &SyncRun::finished, this, [this, end](const SyncOutcome& outcome) {
        // The run is in the middle of telling: it goes once it has.
        m_run.release()->deleteLater();
        end(outcome);
    });
    m_run->start();
}

void SyncController::syncThenStop(QObject* context, std::function<void()> done)
{
    if (m_whenIdle)
        return; // the first request's done comes
    m_whenIdle = [context = QPointer<QObject>(context), done = std::move(done)] {
        if (context)
            done();
    };
    if (m_stopped || !hasAccess()) {
        idle();
        return;
    }
    m_lastSyncLimit.start();
    syncNow();
}

void SyncController::idle()
{
    if (!m_whenIdle)
        return;
    const std::function<void()> done = std::exchange(m_whenIdle, {});
    stop();
    done();
}

void SyncController::stop()
{
    m_stopped = true;
    m_retry.stop();
    m_lastSyncLimit.stop();
    m_run.reset();
    m_pool.waitForDone();
}

void SyncController::refreshStatus()
{
    std::shared_ptr<UserStore> store = m_store();
    const QString subject = m_subject();
    if (!store || subject.isEmpty())
        return;
    runThenOnMainThread(
        m_pool, this, [store, subject] { return store->syncState(subject); },
        [this](const SyncState& state) {
            m_status.lastSync = state.lastSync;
            m_status.waiting = state.waiting;
            emit statusChanged();
        });
}
