#include "prep/CurrentUserStore.h"

#include "engine/ExamModel.h"
#include "prep/ExamCountdown.h"
#include "prep/PrepClock.h"
#include "workspace/AppFolders.h"
#include "workspace/DataNotices.h"

namespace CurrentUserStore {

std::shared_ptr<UserStore> get()
{
    static QString openPath;
    static std::shared_ptr<UserStore> open;
    const QString user = ExamModel::shareModel().userName();
    if (user.isEmpty())
        return nullptr;
    const QString path = UserStore::filePath(AppFolders::documents(), user);
    if (path != openPath || !open) {
        UserStore::Recovered opened = UserStore::openOrRecover(path);
        if (!opened.keptAside.isEmpty())
            DataNotices::post(UserStore::keptAsideNotice(opened.keptAside));
        open = std::move(opened.store);
        openPath = path;
    }
    return open;
}

QString subject()
{
    if (ExamModel::shareModel().userName().isEmpty())
        return {};
    return ExamModel::shareModel().dbModel().currentPath().value_or(QString());
}

QString daysLeft()
{
    const QString current = subject();
    const std::shared_ptr<UserStore> store = get();
    if (current.isEmpty() || !store)
        return {};
    return ExamCountdown::daysLeft(store->examDate(current), PrepClock::today());
}

} // namespace CurrentUserStore
