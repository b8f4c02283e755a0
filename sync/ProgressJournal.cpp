#include "sync/ProgressJournal.h"

#include "prep/UserStore.h"
#include "sync/SyncWire.h"

#include <QLoggingCategory>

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
        // The bank has the progress; only its way to the other devices is lost.
        if (const Result<> queued = store->journal(subject, local); !queued)
            qCWarning(lcJournal) << changes.size() << "progress changes of" << subject
                                 << "were not queued for sync:" << queued.message();
    };
}

} // namespace ProgressJournal
