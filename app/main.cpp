// Orvane: hands control to the application loop with the shell's delegate.
#include "accounts/screens/SignIn.h"
#include "app/Preview.h"
#include "catalogue/BankInstaller.h"
#include "catalogue/DownLoadModel.h"
#include "platform/InterfaceFont.h"
#include "platform/core/HttpRequest.h"
#include "platform/core/InstanceGuard.h"
#include "screens/ExamHelperViewController.h"
#include "screens/MainViewController.h"
#include "session/SharedProgressMove.h"
#include "shell/AppDelegate.h"
#include "shell/FirstPaint.h"
#include "shell/InterfaceScale.h"
#include "workspace/AppFolders.h"
#include "workspace/Configuration.h"
#include "workspace/DBPathModel.h"
#include "workspace/DataNotices.h"

#include <QApplication>

#include <memory>
#include <optional>

int main(int argc, char** argv)
{
    // Named first: the preferences file, read before the application object
    // exists for the interface scale, is found by these names.
    QApplication::setApplicationName(QStringLiteral("Orvane"));
    QApplication::setOrganizationName(QStringLiteral("Orvane"));
    QApplication::setApplicationVersion(QStringLiteral(ORVANE_VERSION));
    AppFolders::makeNewFilesPrivate();
    // A preview runs in a home of its own, apart from the user's and from
    // any running instance.
    if (const std::optional<QString> source = Preview::requestedSource(argc, argv))
        return Preview::run(argc, argv, *source);
    // One window per home: a second start brings the running window forward
    // and ends before it reads or writes anything of the home. The guard
    // outlives the application object, so the home stays held until
    // everything has been written.
    InstanceGuard instance(AppFolders::data());
    if (instance.claim() == InstanceGuard::Role::Raised)
        return 0;
    AppFolders::makePrivate();
    const std::unique_ptr<QApplication> app =
        InterfaceScale::createApplication(argc, argv, AppFolders::preferencesFile());
    // Desktops match the window to its desktop entry (and icon) by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.orvane.Orvane"));
    InterfaceFont::apply();

    // A bank installation the last run could not finish is finished or undone
    // before anything opens a bank.
    BankInstaller::recoverAll(AppFolders::caches());
    DBPathModel::removeStaleTemporaries(AppFolders::documents());
    // Progress an older release kept in the shared banks goes to its account.
    SharedProgressMove::run(AppFolders::documents(), AppFolders::caches(),
                            Configuration::bankPassphrase());

    // A deployment's own certificate authority, trusted beside the system's
    // before the first request. A file that cannot be used would otherwise
    // show only as a service that never answers: the home screen says why.
    if (const Result<> trusted = HttpRequest::trustCaFile(Configuration::trustedCaFile()); !trusted)
        DataNotices::post(trusted.message());

    // The bank downloads belong to the device: they go on across sign-ins.
    DownLoadModel downloads(AppFolders::caches(), Configuration::bankPassphrase());
    AppDelegate delegate;
    SignIn signIn(delegate,
                  {AppFolders::documents(), AppFolders::caches(), Configuration::bankPassphrase(),
                   &downloads},
                  std::make_unique<AccountClient>(Configuration::accountServiceUrl(),
                                                  Configuration::requestTimeoutMs(),
                                                  SignIn::defaultCredentialStore()),
                  [&delegate](const std::shared_ptr<Session>& session) {
                      return new MainViewController(session, delegate);
                  });
    QObject::connect(&instance, &InstanceGuard::raiseRequested, &delegate, [&delegate] {
        if (delegate.bringWindowForward())
            qCInfo(lcInstance) << "another start asked for the window: raised it";
    });
    instance.listen();
    delegate.setHelpScreenFactory(&ExamHelperViewController::usageHelp);
    // For measuring start-up: end once the first window has been painted.
    if (QApplication::arguments().contains(QStringLiteral("--exit-after-first-paint")))
        FirstPaint::quitAfterFirstPaint();
    delegate.didFinishLaunching();
    return app->exec();
}
