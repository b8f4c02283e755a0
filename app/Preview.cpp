/*
 * Runs the application on a preview bank. requestedSource finds the option, run rejects an empty
 * source, builds the bank, prints the report, and only then creates the QApplication and shows a
 * local account's home screen until it quits. A Preview points the home environment variable at a
 * temporary folder for its lifetime and restores the earlier value, or unsets it, when destroyed.
 * build must come before open, and close must follow the window's closing and come before the
 * application object goes; run keeps that order through its scopes.
 */
#include "app/Preview.h"

#include "app/StopSignals.h"
#include "platform/InterfaceFont.h"
#include "screens/ExamHelperViewController.h"
#include "screens/MainViewController.h"
#include "shell/FirstPaint.h"
#include "shell/InterfaceScale.h"
#include "workspace/AppFolders.h"
#include "workspace/Configuration.h"
#include "workspace/DBPathModel.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace {

const QString kOption = QStringLiteral("--preview");
// The one account of a preview, and its subject's folder among the caches.
const QString kAccount = QStringLiteral("预览");
const QString kSubjectFolder = QStringLiteral("preview");

// A folder by its name; a folder's bank.json by the folder's; any other file by its own.
QString sourceName(const QString& source)
{
    const QFileInfo file(source);
    if (file.isDir())
        return QDir(file.absoluteFilePath()).dirName();
    if (file.fileName() == u"bank.json")
        return file.absoluteDir().dirName();
    return file.fileName();
}

} // namespace

std::optional<QString> Preview::requestedSource(int argc, char** argv)
{
    // Only the first "--preview" counts; when it is the last argument the result is an empty
    // string, which run refuses with exit code 2.
    for (int i = 1; i < argc; ++i) {
        if (QString::fromLocal8Bit(argv[i]) == kOption)
            return i + 1 < argc ? QString::fromLocal8Bit(argv[i + 1]) : QString();
    }
    return std::nullopt;
}

int Preview::run(int& argc, char** argv, const QString& source)
{
    QTextStream err(stderr);
    if (source.isEmpty()) {
        err << "orvane: --preview needs a bank source folder, a bank.json or a spreadsheet "
               "(.xlsx, .ods, .csv)"
            << Qt::endl;
        // Exit codes: 2 for no source, 1 when no bank was installed, otherwise the application's
        // own.
        return 2;
    }
    // The Preview is made before the application, so the preferences file passed below is asked
    // for only after the home variable is redirected.
    Preview preview(source);
    const PreviewBank::Built built = preview.build();
    for (const QString& line : built.report)
        err << line << Qt::endl;
    if (!built.installed)
        return 1;

    const std::unique_ptr<QApplication> app =
        InterfaceScale::createApplication(argc, argv, AppFolders::preferencesFile());
    QGuiApplication::setDesktopFileName(QStringLiteral("org.orvane.Orvane"));
    InterfaceFont::apply();
    int code = 0;
    {
        AppDelegate delegate;
        StopSignals::quitOnStop(&delegate);
        // For tests and measuring: end once the window has been painted.
        if (QApplication::arguments().contains(QStringLiteral("--exit-after-first-paint")))
            FirstPaint::quitAfterFirstPaint();
        preview.open(delegate);
        QTextStream(stdout) << "preview of " << source << ": " << built.questions
                            << " questions in " << built.chapters << " chapters" << Qt::endl;
        code = app->exec();
        // The screens go before the session and the downloads they show.
        delegate.closeWindow();
        preview.close();
    }
    return code;
}

Preview::Preview(QString source)
    : m_source(std::move(source)),
      m_home(QDir(QDir::tempPath()).filePath(QStringLiteral("orvane-preview-XXXXXX")))
{
    // The earlier value is kept only when the variable was set, so the destructor can unset it
    // instead of setting it empty.
    if (qEnvironmentVariableIsSet(AppFolders::kHomeVariable))
        m_previousHome = qgetenv(AppFolders::kHomeVariable);
    // If the temporary folder could not be made, the home is not redirected; build then reports
    // this and run returns 1 before anything opens.
    if (m_home.isValid())
        qputenv(AppFolders::kHomeVariable, QFile::encodeName(m_home.path()));
    // The passphrase is read after the home is redirected.
    m_passphrase = Configuration::bankPassphrase();
}

Preview::~Preview()
{
    close();
    if (m_previousHome)
        qputenv(AppFolders::kHomeVariable, *m_previousHome);
    else
        qunsetenv(AppFolders::kHomeVariable);
}

QString Preview::windowName() const
{
    return QStringLiteral("Orvane — 预览：%1").arg(sourceName(m_source));
}

PreviewBank::Built Preview::build()
{
    if (!m_home.isValid()) {
        PreviewBank::Built none;
        none.report.append(QStringLiteral("orvane: cannot make a home for the preview in %1: %2")
                               .arg(QDir::tempPath(), m_home.errorString()));
        return none;
    }
    PreviewBank::Built built = PreviewBank::build(
        m_source, BankLocation(AppFolders::caches(), kSubjectFolder), m_passphrase);
    // Only an installed bank is recorded as the preview account's current subject and name.
    if (built.installed) {
        DBPathModel settings(kAccount, AppFolders::documents());
        settings.saveCurrentDBPath(kSubjectFolder);
        settings.saveDBName(sourceName(m_source));
    }
    return built;
}

void Preview::open(AppDelegate& app)
{
    // The session keeps a raw pointer to the downloads, so close resets the session before the
    // downloads.
    m_downloads = std::make_unique<DownLoadModel>(AppFolders::caches(), m_passphrase);
    m_session = std::make_shared<Session>(
        kAccount, Session::Device{AppFolders::documents(), AppFolders::caches(), m_passphrase,
                                  m_downloads.get()});
    app.setHomeScreenFactory([this, &app] { return new MainViewController(m_session, app); });
    app.setHelpScreenFactory(&ExamHelperViewController::usageHelp);
    // The launch reaches no service.
    app.didFinishLaunching(AppDelegate::Network::Offline);
    app.window()->setName(windowName());
    app.applyDisplaySettings(m_session->dbModel().displaySettings());
    app.showHomeScreen();
}

void Preview::close()
{
    if (m_session)
        m_session->end();
    // After the reset a second close, such as the destructor's, does nothing.
    m_session.reset();
    m_downloads.reset();
}
