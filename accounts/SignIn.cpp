#include "accounts/SignIn.h"

#include "bank/DatabaseManager.h"
#include "engine/ExamModel.h"
#include "shell/AppDelegate.h"
#include "workspace/AppFolders.h"

namespace SignIn {

void complete(const QString& account, const QString& password, CredentialStore& credentials)
{
    ExamModel::shareModel().setUserName(account);
    // The bank open now may be another user's current one: the next use
    // opens this user's.
    DatabaseManager::currentManager().closeDataBase();
    credentials.save(account, password);
    if (AppDelegate* app = AppDelegate::currentAppDelegate())
        app->showHomeScreen();
}

std::shared_ptr<CredentialStore> defaultCredentialStore()
{
    return std::make_shared<CredentialStore>(AppFolders::preferencesFile(),
                                             std::make_shared<KeychainSecretStore>());
}

} // namespace SignIn
