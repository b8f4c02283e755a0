#include "sync/ProgressJournal.h"

#include "prep/UserStore.h"
#include "sync/SyncWire.h"
#include "workspace/DataNotices.h"

#include <QLoggingCategory>

#include <atomic>

Q_LOGGING_CATEGORY(lcJournal, "orvane.sync.journal")

namespace ProgressJournal {

QuestionFieldObserver into(std::shared_ptr<UserStore> store, QString subject)
{
    return [store = std::move(store),
            subject = std::move(subject)](const QList<QuestionFieldChange>& changes) {
        QList<LocalChange> local;
        local.reserve(changes.size());
        for (const QuestionFieldChange& change : changes)
            local.append(SyncWire::toLocal(change));
        // The bank has the progress; only its way to the other devices is
        // lost. The candidate hears of it once, not at every answer.
        if (const Result<> queued = store->journal(subject, local); !queued) {
            qCWarning(lcJournal) << changes.size() << "progress changes of" << subject
                                 << "were not queued for sync:" << queued.message();
            static std::atomic<bool> told = false;
            if (!told.exchange(true))
                DataNotices::post(QStringLiteral("有学习进度没有记入同步队列：它们已保存在本机，"
                                                 "但其他设备暂时看不到"));
        }
    };
}

} // namespace ProgressJournal
