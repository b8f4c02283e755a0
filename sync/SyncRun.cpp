#include "sync/SyncRun.h"

#include "bank/AccountCopy.h"
#include "bank/DAO.h"
#include "platform/core/HttpRequest.h"
#include "platform/core/MainThread.h"
#include "prep/UserStore.h"
#include "sync/NoteVersions.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSync, "orvane.sync")

namespace {

constexpr int kRequestTimeoutMs = 30'000;

// The next batch to send, and whether the changes that can never go were set aside.
struct Prepared {
    SyncWire::Batch batch;
    Result<> setAside;
};

QString offlineMessage()
{
    return QStringLiteral("无法连接同步服务，进度已保存在本机，联网后会自动同步");
}

// The service's short plain-text words for a refusal (it says how long to
// wait), or the fallback.
QString serviceWords(const QByteArray& body, const QString& fallback)
{
    const QString text = QString::fromUtf8(body).trimmed();
    if (!text.isEmpty() && text.size() <= 100 && !text.contains(QChar::ReplacementCharacter))
        return text;
    return fallback;
}

} // namespace

SyncRun::SyncRun(SyncTarget target, std::shared_ptr<UserStore> store, DatabaseManager& bank,
                 QObject* parent)
    : QObject(parent), m_target(std::move(target)), m_store(std::move(store)), m_bank(bank)
{
    // One step at a time, in order.
    m_pool.setMaxThreadCount(1);
}

SyncRun::~SyncRun()
{
    m_pool.waitForDone();
}

void SyncRun::start()
{
    if (!SyncWire::isSafeService(m_target.serviceUrl)) {
        finish(SyncOutcome::Kind::Refused,
               QStringLiteral("同步服务的地址不安全（需要 HTTPS），进度只保存在本机"));
        return;
    }
    if (!m_store) {
        finish(SyncOutcome::Kind::NotSaved, QStringLiteral("无法打开本机的学习记录，没有同步"));
        return;
    }
    // The bank opens on a thread of its own; the run's steps wait for it. The
    // run is for this subject's bank: a step that finds another one stops.
    DAO(m_bank).startOpening();
    m_bankPath = m_bank.dataBasePath();
    prepareStore();
}

void SyncRun::prepareStore()
{
    runThenOnMainThread(
        m_pool, this,
        [store = m_store, bank = &m_bank, subject = m_target.subject,
         bankPath = m_bankPath]() -> Result<> {
            // The bank lost its progress (made again from the installed bank
            // when it could not be read): the service gives it back.
            const QString afresh = AccountCopy::madeAfreshMarker(bankPath);
            if (QFileInfo::exists(afresh)) {
                if (Result<> forgotten =
                        store->readAgainFromStart(subject, SyncWire::questionKinds());
                    !forgotten)
                    return forgotten;
                QFile::remove(afresh);
            }
            if (store->syncState(subject).seeded)
                return {};
            const std::optional<QList<QuestionFieldChange>> held =
                DAO(*bank).heldProgress(bankPath);
            if (!held)
                return Failure{QStringLiteral("题库无法读取，没有同步")};
            QList<LocalChange> progress;
            progress.reserve(held->size());
            for (const QuestionFieldChange& change : *held)
                progress.append(SyncWire::toLocal(change));
            return store->seed(subject, progress);
        },
        [this](const Result<>& seeded) {
            if (!seeded)
                finish(SyncOutcome::Kind::NotSaved, seeded.message());
            else
                pushNext();
        });
}

void SyncRun::pushNext()
{
    runThenOnMainThread(
        m_pool, this,
        [store = m_store, subject = m_target.subject]() {
            Prepared next{
                SyncWire::batch(subject, store->outbox(subject, SyncWire::kMostChangesPerBatch)),
                {}};
            // Never sendable, so never to hold the queue up: kept here only.
            if (!next.batch.unsendable.isEmpty()) {
                qCWarning(lcSync) << next.batch.unsendable.size()
                                  << "changes are too large for the service and stay here";
                next.setAside = store->markSent(next.batch.unsendable);
            }
            return next;
        },
        [this](const Prepared& next) {
            const SyncWire::Batch& batch = next.batch;
            if (!next.setAside) {
                finish(SyncOutcome::Kind::NotSaved, next.setAside.message());
                return;
            }
            m_unsendable += int(batch.unsendable.size());
            if (batch.ids.isEmpty()) {
                if (!batch.unsendable.isEmpty()) {
                    pushNext();
                    return;
                }
                runThenOnMainThread(
                    m_pool, this,
                    [store = m_store, subject = m_target.subject] {
                        return store->syncState(subject).cursor;
                    },
                    [this](qint64 cursor) { pullNext(cursor); });
                return;
            }
            auto* request = new HttpRequest(SyncWire::changesUrl(m_target.serviceUrl), this);
            request->setPostBody(batch.body);
            request->setRawHeader("Content-Type", "application/json");
            send(request, [this, ids = batch.ids](const QByteArray&) {
                runThenOnMainThread(
                    m_pool, this, [store = m_store, ids] { return store->markSent(ids); },
                    [this, sent = int(ids.size())](const Result<>& marked) {
                        if (!marked) {
                            finish(SyncOutcome::Kind::NotSaved, marked.message());
                            return;
                        }
                        m_outcome.sent += sent;
                        pushNext();
                    });
            });
        });
}

void SyncRun::pullNext(qint64 since)
{
    auto* request =
        new HttpRequest(SyncWire::changesUrl(m_target.serviceUrl, m_target.subject, since), this);
    send(request, [this, since](const QByteArray& body) {
        std::optional<SyncWire::Page> page = SyncWire::readPage(body);
        if (!page) {
            finish(SyncOutcome::Kind::Refused, QStringLiteral("同步服务的回复无法读取，没有同步"));
            return;
        }
        struct Applied {
            Result<> result;
            int received = 0;
        };
        runThenOnMainThread(
            m_pool, this,
            [store = m_store, bank = &m_bank, subject = m_target.subject, bankPath = m_bankPath,
             page = std::move(*page)]() -> Applied {
                QList<SyncChange> later;
                QList<NoteVersion> notesSetAside;
                const QString thisDevice = store->syncDevice();
                const QDateTime now = QDateTime::currentDateTimeUtc();
                QStringList noteIds;
                for (const SyncChange& change : page.changes) {
                    if (change.kind == SyncWire::kNoteKind)
                        noteIds << change.key;
                }
                // Decided, written and recorded with the bank held: a change
                // the candidate makes meanwhile comes before all of it, or
                // after, stamped later than what it replaces.
                const Result<> kept = DAO(*bank).applyFromElsewhere(
                    bankPath, noteIds,
                    [&](const QHash<QString, QString>& notesHeld) {
                        later = store->laterThanHeld(subject, page.changes);
                        const QHash<QString, SyncStamp> stamps =
                            store->heldStamps(subject, SyncWire::kNoteKind, notesHeld.keys());
                        QHash<QString, NoteVersions::Held> held;
                        for (auto note = notesHeld.cbegin(); note != notesHeld.cend(); ++note) {
                            const auto stamp = stamps.constFind(note.key());
                            held.insert(note.key(),
                                        {*note, stamp == stamps.cend()
                                                    ? std::nullopt
                                                    : std::optional<SyncStamp>(*stamp)});
                        }
                        notesSetAside =
                            NoteVersions::setAside(page.changes, later, held, thisDevice, now);
                        QList<QuestionFieldChange> fields;
                        for (const SyncChange& change : std::as_const(later)) {
                            if (std::optional<QuestionFieldChange> field =
                                    SyncWire::toQuestionField(change))
                                fields.append(*field);
                        }
                        return fields;
                    },
                    [&] {
                        return store->settle(subject, later, page.changes, page.cursor, now,
                                             notesSetAside);
                    });
                return {kept, int(later.size())};
            },
            [this, since, cursor = page->cursor, more = page->more](const Applied& applied) {
                if (!applied.result) {
                    finish(SyncOutcome::Kind::NotSaved, applied.result.message());
                    return;
                }
                m_outcome.received += applied.received;
                // A page that does not move the cursor on would be asked for forever.
                if (more && cursor <= since)
                    finish(SyncOutcome::Kind::Refused,
                           QStringLiteral("同步服务的回复无法读取，没有同步"));
                else if (more)
                    pullNext(cursor);
                else if (m_unsendable > 0)
                    finish(SyncOutcome::Kind::Refused,
                           QStringLiteral("有%1条笔记或试卷太长，无法同步，只保存在本机")
                               .arg(m_unsendable));
                else
                    finish(SyncOutcome::Kind::Synced);
            });
    });
}

void SyncRun::send(HttpRequest* request, std::function<void(const QByteArray&)> answered)
{
    request->setTimeout(kRequestTimeoutMs);
    request->setRawHeader("Authorization", "Bearer " + m_target.token.toLatin1());
    connect(request, &HttpRequest::failed, this, [this](HttpRequest* failed) {
        failed->deleteLater();
        finish(SyncOutcome::Kind::Offline, offlineMessage());
    });
    connect(request, &HttpRequest::finished, this,
            [this, answered = std::move(answered)](HttpRequest* done) {
                done->deleteLater();
                const int status = done->responseStatusCode();
                const QByteArray body = done->responseData();
                if (status == 200)
                    answered(body);
                else if (status == 401)
                    finish(SyncOutcome::Kind::SignInNeeded,
                           QStringLiteral("登录已过期，请重新登录后同步"));
                else if (status == 429 || status >= 500)
                    finish(SyncOutcome::Kind::Offline,
                           serviceWords(body, QStringLiteral("同步服务暂时不可用，稍后会再试")));
                else {
                    // The service's reason is for developers; the candidate hears what it means.
                    qCWarning(lcSync) << "the service refused a sync request with" << status
                                      << QString::fromUtf8(body.left(200));
                    finish(SyncOutcome::Kind::Refused,
                           QStringLiteral("同步服务没有接受这些进度，它们仍保存在本机"));
                }
            });
    request->startAsynchronous();
}

void SyncRun::finish(SyncOutcome::Kind kind, const QString& message)
{
    if (m_done)
        return;
    m_done = true;
    m_outcome.kind = kind;
    m_outcome.message = message;
    if (!message.isEmpty())
        qCInfo(lcSync) << "sync of" << m_target.subject << "ended:" << message;
    emit finished(m_outcome);
}
