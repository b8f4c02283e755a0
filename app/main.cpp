// Orvane: hands control to the application loop with the shell's delegate.
#include "accounts/LoginViewController.h"
#include "accounts/SignIn.h"
#include "catalogue/BankInstaller.h"
#include "engine/ExamModel.h"
#include "platform/InterfaceFont.h"
#include "prep/AnswerRecorder.h"
#include "screens/MainViewController.h"
#include "shell/AppDelegate.h"
#include "shell/FirstPaint.h"
#include "shell/InterfaceScale.h"
#include "workspace/AppFolders.h"
#include "workspace/DBPathModel.h"

#include <QApplication>

#include <memory>

int main(int argc, char** argv)
{
    // Named first: the preferences file, read before the application object
    // exists for the interface scale, is found by these names.
    QApplication::setApplicationName(QStringLiteral("Orvane"));
    QApplication::setOrganizationName(QStringLiteral("Orvane"));
    AppFolders::makePrivate();
    QApplication::setApplicationVersion(QStringLiteral(ORVANE_VERSION));
    const std::unique_ptr<QApplication> app =
        InterfaceScale::createApplication(argc, argv, AppFolders::preferencesFile());
    // Desktops match the window to its desktop entry (and icon) by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.orvane.Orvane"));
    InterfaceFont::apply();

    // A bank installation the last run could not finish is finished or undone
    // before anything opens a bank.
    BankInstaller::recoverAll(AppFolders::caches());
    DBPathModel::removeStaleTemporaries(AppFolders::documents());
    ExamModel::shareModel();   // makes the bank store follow the current user's bank
    AnswerRecorder::install(); // confirmed answers go to the user's answer log

    AppDelegate delegate;
    const std::shared_ptr<CredentialStore> credentials = SignIn::defaultCredentialStore();
    delegate.setLoginScreenFactory([credentials] { return new LoginViewController(credentials); });
    delegate.setHomeScreenFactory([] { return new MainViewController; });
    // For measuring start-up: end once the first window has been painted.
    if (QApplication::arguments().contains(QStringLiteral("--exit-after-first-paint")))
        FirstPaint::quitAfterFirstPaint();
    delegate.didFinishLaunching();
    return app->exec();
}
