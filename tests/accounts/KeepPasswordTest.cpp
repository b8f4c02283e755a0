// A desktop without a secret store, where every start would ask for the
// password again: the login screen offers to keep it in a file only this
// computer's account can read, unticked until the user ticks it. Against a
// real account service on 127.0.0.1, pressed at points of the window.
#include "accounts/screens/LoginViewController.h"
#include "platform/NavigationController.h"
#include "platform/Window.h"
#include "screens/MainViewController.h"
#include "shell/AppDelegate.h"
#include "tests/support/ContrastSweep.h"
#include "tests/support/MemorySecretStore.h"
#include "tests/support/Screenshot.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TestSession.h"
#include "tests/support/WindowPoints.h"
#include "workspace/Digest.h"

#include <QApplication>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each launch builds a fresh application over the same temporary directory and preferences file,
// so a second launch sees what the first one stored.
class KeepPasswordTest : public ::testing::Test {
protected:
    // Every test needs the local account service to be running.
    void SetUp() override { ASSERT_TRUE(m_server.isRunning()); }

    // Starts the application on the given secret store, as a new start would.
    void launch(std::shared_ptr<SecretStore> secrets)
    {
        // Both service URLs point at the local server.
        qputenv("ORVANE_ACCOUNT_URL", m_server.url().toUtf8());
        qputenv("ORVANE_CATALOGUE_URL", m_server.url().toUtf8());
        // The old sign-in is released before the application it was built on is replaced.
        m_signIn.reset();
        m_app = std::make_unique<AppDelegate>();
        m_credentials = std::make_shared<CredentialStore>(
            m_dir.filePath(QStringLiteral("prefs.ini")), std::move(secrets));
        m_signIn = std::make_unique<TestSignIn>(
            *m_app,
            [this](const std::shared_ptr<Session>& session) {
                return new MainViewController(session, *m_app);
            },
            m_credentials);
        m_app->didFinishLaunching();
        // The window is made active so that clicks and typing land in it.
        QApplication::setActiveWindow(m_app->window());
    }

    LoginViewController* login() const
    {
        return qobject_cast<LoginViewController*>(
            m_app->window()->rootViewController()->topViewController());
    }

    void registerAccount(const QString& account, const QString& password)
    {
        QNetworkAccessManager network;
        // Registers over HTTP directly, bypassing the screens, so the account exists before the
        // test signs in through the window.
        QNetworkReply* reply = network.get(QNetworkRequest(
            QUrl(m_server.url() +
                 QStringLiteral(
                     "/mobile/register.php?command=register&account=%1&md5=%2&name=&phone=&qq=")
                     .arg(account, md5HexDigest(password)))));
        ASSERT_TRUE(waitUntil([reply] { return reply->isFinished(); }));
        // The service answers exactly "true" on success.
        ASSERT_EQ(reply->readAll(), "true");
        reply->deleteLater();
    }

    void signIn(const QString& account, const QString& password)
    {
        ASSERT_TRUE(WindowPoints::type(login()->nameTF(), account));
        ASSERT_TRUE(WindowPoints::type(login()->passwordTF(), password));
        ASSERT_TRUE(WindowPoints::click(login()->loginBtn()));
        ASSERT_TRUE(waitUntil([this] {
            return qobject_cast<MainViewController*>(
                       m_app->window()->rootViewController()->topViewController()) != nullptr;
        }));
    }

    // Waits until the login screen knows whether a secret store answers.
    bool offerShown()
    {
        // Waits up to 3000 ms for the box, since it appears only once the screen has learned which
        // store it has.
        return waitUntil([this] { return login() && login()->keepInFileBox(); }, 3000);
    }

    ServerProcess m_server;
    QTemporaryDir m_dir;
    std::shared_ptr<CredentialStore> m_credentials;
    std::unique_ptr<AppDelegate> m_app;
    std::unique_ptr<TestSignIn> m_signIn;
};

TEST_F(KeepPasswordTest, WithoutASecretStoreAFileIsOfferedAndTheNextStartFillsThePassword)
{
    // One store object serves both launches, acting as the same desktop across restarts.
    const auto none = std::make_shared<NoSecretStore>();
    launch(none);
    ASSERT_TRUE(offerShown());
    QCheckBox* box = login()->keepInFileBox();
    EXPECT_TRUE(box->isVisible());
    EXPECT_FALSE(box->isChecked()) << "off until the user ticks it";
    const QString note = login()->keepInFileNote()->text();
    // The note is checked phrase by phrase, so each of these words must appear in it.
    for (const char* said : {"没有密码保管服务", "明文", "只有你的系统账户能读取", "0600", "删除"})
        EXPECT_TRUE(note.contains(QString::fromUtf8(said))) << said;
    // Every control must be reachable by pointer, and the night theme must still pass the contrast
    // sweep.
    EXPECT_TRUE(WindowPoints::everyControlReachable(m_app->window()));
    Screenshot::save(m_app->window(), QStringLiteral("login-keep-password.png"));
    m_app->setIsNightOn(true);
    ASSERT_TRUE(login()->keepInFileBox());
    EXPECT_TRUE(ContrastSweep::readsAtNight(m_app->window()));
    Screenshot::save(m_app->window(), QStringLiteral("night-login-keep-password.png"));
    m_app->setIsNightOn(false);

    registerAccount(QStringLiteral("feng_yi"), QStringLiteral("secret88"));
    // Ticking the box by itself switches the credential store to file mode, before any sign-in.
    ASSERT_TRUE(WindowPoints::click(login()->keepInFileBox()));
    ASSERT_TRUE(m_credentials->keepsPasswordInFile());
    signIn(QStringLiteral("feng_yi"), QStringLiteral("secret88"));
    const QString file = m_credentials->passwordFilePath();
    ASSERT_TRUE(QFile::exists(file));
    // No group or other read or write bit may be set on the file.
    EXPECT_FALSE(QFile::permissions(file) & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                             QFileDevice::WriteGroup | QFileDevice::WriteOther))
        << "owner-only";

    // A second launch on the same store and directory: the name and password come back from the
    // file.
    launch(none);
    ASSERT_TRUE(waitUntil([this] { return login() && !login()->passwordTF()->text().isEmpty(); }));
    EXPECT_EQ(login()->nameTF()->text(), u"feng_yi");
    EXPECT_EQ(login()->passwordTF()->text(), u"secret88") << "no password asked again";
    ASSERT_TRUE(offerShown());
    EXPECT_TRUE(login()->keepInFileBox()->isChecked()) << "the choice is shown as made";

    // Unticking deletes the file at once, not at the next sign-in.
    ASSERT_TRUE(WindowPoints::click(login()->keepInFileBox()));
    EXPECT_FALSE(QFile::exists(file)) << "unticked, the file is deleted at once";
}

TEST_F(KeepPasswordTest, UntickedNoPasswordIsWritten)
{
    launch(std::make_shared<NoSecretStore>());
    ASSERT_TRUE(offerShown());
    registerAccount(QStringLiteral("chu_er"), QStringLiteral("secret77"));
    signIn(QStringLiteral("chu_er"), QStringLiteral("secret77"));
    // Left unticked, neither a password file nor the preferences file holds the password.
    EXPECT_FALSE(QFile::exists(m_credentials->passwordFilePath()));
    QFile preferences(m_dir.filePath(QStringLiteral("prefs.ini")));
    ASSERT_TRUE(preferences.open(QIODevice::ReadOnly));
    EXPECT_FALSE(preferences.readAll().contains("secret77"));
}

TEST_F(KeepPasswordTest, WithASecretStoreNothingIsOffered)
{
    launch(std::make_shared<MemorySecretStore>());
    ASSERT_TRUE(login());
    // The store answers on the next turn of the event loop.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // With a store available, the offer is never created, so the box stays null.
    EXPECT_FALSE(login()->keepInFileBox());
}

} // namespace
