#include "accounts/SignIn.h"

#include "bank/DatabaseManager.h"
#include "engine/ExamModel.h"
#include "platform/AlertView.h"
#include "shell/AppDelegate.h"
#include "workspace/AppFolders.h"

namespace SignIn {
namespace {

void enter(const QString& account, const QString& password, CredentialStore& credentials)
{
    ExamModel& model = ExamModel::shareModel();
    model.setUserName(account);
    // The bank open now may be another user's current one. This user's is
    // opened here, on the main thread, so that work on other threads finds
    // it open; a bank not yet installed is left alone (opening would make an
    // empty file in its place) and reported where it is needed.
    DatabaseManager::currentManager().closeDataBase();
    if (model.hasDB())
        DatabaseManager::currentManager().openDataBase();
    credentials.save(account, password);
    if (AppDelegate* app = AppDelegate::currentAppDelegate()) {
        app->applyDisplaySettings(model.dbModel().displaySettings());
        app->showHomeScreen();
    }
}

} // namespace

void complete(const QString& account, const QString& password, CredentialStore& credentials)
{
    credentials.offlineVerifiers().remember(account, password);
    enter(account, password, credentials);
}

void completeOffline(const QString& account, const QString& password, CredentialStore& credentials)
{
    enter(account, password, credentials);
    if (AppDelegate* app = AppDelegate::currentAppDelegate())
        AlertView::showNotice(QStringLiteral("离线模式：无法连接服务器，学习记录保存在本机"),
                              app->window());
}

std::shared_ptr<CredentialStore> defaultCredentialStore()
{
    return std::make_shared<CredentialStore>(AppFolders::preferencesFile(),
                                             std::make_shared<KeychainSecretStore>());
}

} // namespace SignIn
