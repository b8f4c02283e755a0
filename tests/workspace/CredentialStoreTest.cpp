/*
 * Tests CredentialStore, which keeps the last user name in an INI preferences file and hands the
 * password to a SecretStore, plus the md5 and SHA-256 helpers of Digest.h. Answers from load and
 * checkSecretStore come through callbacks given a context QObject, so the tests wait on an event
 * loop for them. They give up after five seconds. Two SecretStore subclasses defined here either
 * fail every request at once or never answer. With these the tests check that the password never
 * reaches the preferences and that a password file exists only while the user has chosen it. They
 * also check that save and load do not wait on a store that never replies.
 */
#include "workspace/CredentialStore.h"
#include "workspace/Digest.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include "tests/support/MemorySecretStore.h"

#include <gtest/gtest.h>

namespace {

// Every request is answered at once with failure: nothing written, no secret, nothing deleted, not
// available.
class FailingSecretStore : public SecretStore {
public:
    void writeSecret(const QString&, const QString&, QObject*, Written done) override
    {
        done(false);
    }
    void readSecret(const QString&, QObject*, Read done) override { done(std::nullopt); }
    void deleteSecret(const QString&, QObject*, Deleted done) override { done(false); }
    void checkAvailable(QObject*, Checked done) override { done(false); }
};

// A store that never answers, like a keychain waiting on a locked session.
class SilentSecretStore : public SecretStore {
public:
    // Each callback is dropped, so no answer ever comes back.
    void writeSecret(const QString&, const QString&, QObject*, Written) override {}
    void readSecret(const QString&, QObject*, Read) override {}
    void deleteSecret(const QString&, QObject*, Deleted) override {}
    void checkAvailable(QObject*, Checked) override {}
};

// What the store answers, waiting for it up to a few seconds.
std::optional<StoredCredentials> loaded(const CredentialStore& store)
{
    // context lives only for this call and is passed to load as the callback's context.
    QObject context;
    std::optional<StoredCredentials> answer;
    QEventLoop loop;
    store.load(&context, [&](const StoredCredentials& credentials) {
        answer = credentials;
        loop.quit();
    });
    // If load answered synchronously, answer is already set and the loop is never entered.
    // Otherwise the 5000 ms timer ends the loop, so a store that never answers gives std::nullopt
    // rather than hanging the test.
    if (!answer) {
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return answer;
}

// Each test gets a new temporary folder. The prefs subfolder inside it is not made beforehand, so
// CredentialStore must create it.
class CredentialStoreTest : public ::testing::Test {
protected:
    QString preferences() const { return m_dir.filePath(QStringLiteral("prefs/orvane.ini")); }
    // Gives an empty array when the preferences file is absent or cannot be opened.
    QByteArray preferencesContent() const
    {
        QFile file(preferences());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QTemporaryDir m_dir;
};

TEST_F(CredentialStoreTest, FreshInstallationHasNothing)
{
    const CredentialStore store(preferences(), std::make_shared<MemorySecretStore>());
    // .value() throws std::bad_optional_access if loaded timed out, which fails the test.
    const StoredCredentials credentials = loaded(store).value();
    EXPECT_TRUE(credentials.userName.isEmpty());
    EXPECT_TRUE(credentials.password.isEmpty());
}

TEST_F(CredentialStoreTest, KeepsTheLastAccountWithoutWritingThePassword)
{
    auto secrets = std::make_shared<MemorySecretStore>();
    // One temporary store saves, and a second one built over the same preferences file and secret
    // store reads back, as on a later start.
    CredentialStore(preferences(), secrets)
        .save(QStringLiteral("wang_fang"), QStringLiteral("s3cret密码"));

    const StoredCredentials credentials = loaded(CredentialStore(preferences(), secrets)).value();
    EXPECT_EQ(credentials.userName, u"wang_fang");
    EXPECT_EQ(credentials.password, QStringLiteral("s3cret密码"));
    // The name is in the preferences file in plain text, while no part of the password is.
    EXPECT_TRUE(preferencesContent().contains("wang_fang"));
    EXPECT_FALSE(preferencesContent().contains("s3cret"));
}

TEST_F(CredentialStoreTest, WithoutASecretStoreOnlyTheNameIsKept)
{
    // Runs once with no SecretStore at all and once with one that fails. Both must keep the name
    // and drop the password.
    for (std::shared_ptr<SecretStore> secrets :
         {std::shared_ptr<SecretStore>(),
          std::shared_ptr<SecretStore>(std::make_shared<FailingSecretStore>())}) {
        CredentialStore store(preferences(), secrets);
        store.save(QStringLiteral("zhao"), QStringLiteral("hunter22"));
        const StoredCredentials credentials = loaded(store).value();
        EXPECT_EQ(credentials.userName, u"zhao");
        EXPECT_TRUE(credentials.password.isEmpty());
        EXPECT_FALSE(preferencesContent().contains("hunter22"));
    }
}

// Without a secret store the password goes to a file only when the user chose
// it: owner-only, for its own account, and gone once the choice is undone.
TEST_F(CredentialStoreTest, WithoutASecretStoreAFileKeepsThePasswordOnlyWhenChosen)
{
    const auto failing = std::make_shared<FailingSecretStore>();
    CredentialStore store(preferences(), failing);
    // The path of the password file that the store would use.
    const QString path = store.passwordFilePath();
    EXPECT_FALSE(store.keepsPasswordInFile()) << "off until chosen";
    // Without the file choice, save still reports success after the failing store drops the
    // password, and nothing is written to disk.
    ASSERT_TRUE(store.save(QStringLiteral("zhao"), QStringLiteral("hunter22")).ok());
    EXPECT_FALSE(QFile::exists(path)) << "no password on disk without the choice";

    ASSERT_TRUE(store.setKeepsPasswordInFile(true).ok());
    ASSERT_TRUE(store.save(QStringLiteral("zhao"), QStringLiteral("hunter22")).ok());
    ASSERT_TRUE(QFile::exists(path));
    // None of the group or other permission bits may be set, leaving the file readable by its
    // owner alone.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_EQ(QFile::permissions(path) & others, QFileDevice::Permissions()) << "0600";
    EXPECT_TRUE(QFile::permissions(path) & QFileDevice::ReadOwner);
    EXPECT_FALSE(preferencesContent().contains("hunter22"));
    // A new store over the same preferences reads back both the choice and the password from the
    // file.
    const CredentialStore nextStart(preferences(), failing);
    EXPECT_TRUE(nextStart.keepsPasswordInFile()) << "the choice is kept";
    EXPECT_EQ(loaded(nextStart).value().password, u"hunter22");

    // Another name in the preferences never gets this password.
    QSettings(preferences(), QSettings::IniFormat)
        .setValue(QStringLiteral("user_name"), QStringLiteral("qian"));
    EXPECT_TRUE(loaded(nextStart).value().password.isEmpty());

    // Turning the choice off removes the file at once. Putting the original name back afterwards
    // shows the password is gone, not merely hidden by the name change.
    ASSERT_TRUE(store.setKeepsPasswordInFile(false).ok());
    EXPECT_FALSE(QFile::exists(path)) << "undone, the file goes at once";
    QSettings(preferences(), QSettings::IniFormat)
        .setValue(QStringLiteral("user_name"), QStringLiteral("zhao"));
    EXPECT_TRUE(loaded(store).value().password.isEmpty());
}

// A file that cannot be written is said so: the sign-in goes on, the words say what was lost.
TEST_F(CredentialStoreTest, APasswordFileThatCannotBeWrittenIsReported)
{
    CredentialStore store(preferences(), std::make_shared<FailingSecretStore>());
    ASSERT_TRUE(store.setKeepsPasswordInFile(true).ok());
    // A folder at the file's path makes writing the file fail.
    ASSERT_TRUE(QDir().mkpath(store.passwordFilePath())) << "a folder where the file would go";
    const Result<> kept = store.save(QStringLiteral("zhao"), QStringLiteral("hunter22"));
    EXPECT_FALSE(kept.ok());
    // The message must begin and end with the fixed texts checked here. The failure is reported
    // without stopping the save of the name.
    EXPECT_TRUE(kept.message().startsWith(QStringLiteral("密码没有保存到文件")))
        << kept.message().toStdString();
    EXPECT_TRUE(kept.message().endsWith(QStringLiteral("下次启动需要重新输入密码")));
    // The name is still stored even though the password file failed.
    EXPECT_EQ(store.storedUserName(), u"zhao");
}

// Whether the login screen offers the file: only where no secret store answers.
TEST_F(CredentialStoreTest, TellsWhetherASecretStoreAnswers)
{
    // With no session bus address and no display, the keychain row has no desktop session to
    // reach.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    qunsetenv("DISPLAY");
    const struct {
        const char* what;
        std::shared_ptr<SecretStore> secrets;
        bool available;
    } rows[] = {
        {"a store", std::make_shared<MemorySecretStore>(), true},
        {"a desktop without one", std::make_shared<NoSecretStore>(), false},
        {"none given", nullptr, false},
        {"the keychain without a session", std::make_shared<KeychainSecretStore>(), false},
    };
    for (const auto& row : rows) {
        const CredentialStore store(preferences(), row.secrets);
        QObject context;
        std::optional<bool> answer;
        store.checkSecretStore(&context, [&](bool available) { answer = available; });
        QElapsedTimer clock;
        clock.start();
        // Events are processed for up to 5000 ms so an asynchronous answer can arrive. The ASSERT
        // below then catches a store that never answered.
        while (!answer && clock.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        ASSERT_TRUE(answer.has_value()) << row.what;
        EXPECT_EQ(*answer, row.available) << row.what;
    }
}

TEST_F(CredentialStoreTest, APasswordNeverComesBackBesideAnotherName)
{
    // The first name's password goes into the working store. The second name is then saved through
    // a failing store, so its password is never kept. Reopening with the working store must not
    // pair the first password with the second name.
    auto secrets = std::make_shared<MemorySecretStore>();
    CredentialStore(preferences(), secrets)
        .save(QStringLiteral("first"), QStringLiteral("pw-first"));
    // The second account's password could not be kept.
    CredentialStore(preferences(), std::make_shared<FailingSecretStore>())
        .save(QStringLiteral("second"), QStringLiteral("pw-second"));
    const StoredCredentials credentials = loaded(CredentialStore(preferences(), secrets)).value();
    EXPECT_EQ(credentials.userName, u"second");
    EXPECT_TRUE(credentials.password.isEmpty());
}

TEST_F(CredentialStoreTest, DesktopKeychainWithoutASessionFailsFastAndLeaksNothing)
{
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    qunsetenv("DISPLAY");
    // The keychain has no session to use, so save fails without blocking.
    CredentialStore store(preferences(), std::make_shared<KeychainSecretStore>());
    store.save(QStringLiteral("chen"), QStringLiteral("plain-pw"));
    const std::optional<StoredCredentials> credentials = loaded(store);
    // Unlike the silent store, the keychain does call back, so loaded gets an answer rather than
    // timing out.
    ASSERT_TRUE(credentials.has_value()) << "the keychain answers, if only with a failure";
    EXPECT_EQ(credentials->userName, u"chen");
    EXPECT_FALSE(preferencesContent().contains("plain-pw"));
}

TEST_F(CredentialStoreTest, NothingWaitsForASecretStoreThatDoesNotAnswer)
{
    // SilentSecretStore never calls back, yet save and load must both return within a second.
    CredentialStore store(preferences(), std::make_shared<SilentSecretStore>());
    QElapsedTimer clock;
    clock.start();
    store.save(QStringLiteral("li"), QStringLiteral("pw-li"));
    bool answered = false;
    {
        QObject context;
        store.load(&context, [&](const StoredCredentials&) { answered = true; });
    }
    EXPECT_LT(clock.elapsed(), 1000) << "saving and asking return at once";
    EXPECT_FALSE(answered);
    // The name is written to the preferences without waiting on the secret store.
    EXPECT_EQ(store.storedUserName(), u"li");
}

// Each row pairs a text with its expected lowercase hex digest. The rows with Chinese characters
// check that text is hashed as its UTF-8 bytes.
TEST(DigestTest, PlainLowercaseMd5OfUtf8Bytes)
{
    const std::pair<QString, const char*> rows[] = {
        {QString(), "d41d8cd98f00b204e9800998ecf8427e"},
        {QStringLiteral("abc"), "900150983cd24fb0d6963f7d28e17f72"},
        {QStringLiteral("中文"), "a7bac2239fcdcb3a067903d8077c4a07"},
        {QStringLiteral("密码123"), "d18902dd4cc8df459a9e769dc749888d"}};
    for (const auto& [text, digest] : rows)
        EXPECT_EQ(md5HexDigest(text), QString::fromLatin1(digest)) << digest;
}

// Each input is hashed once from a file and once a byte at a time through Sha256Digest. Both must
// give the same expected hex string, and the empty row checks a zero-length file.
TEST(DigestTest, KnownSha256OfFilesWholeAndPiecewise)
{
    const struct {
        const char* name;
        QByteArray bytes;
        const char* sha256;
    } rows[] = {
        {"empty", QByteArray(), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", QByteArray("abc"),
         "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    };
    QTemporaryDir dir;
    for (const auto& row : rows) {
        const QString path = dir.filePath(QString::fromLatin1(row.name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(row.bytes);
        file.close();
        EXPECT_EQ(sha256HexDigestOfFile(path), QString::fromLatin1(row.sha256)) << row.name;
        Sha256Digest piecewise;
        for (char byte : row.bytes)
            piecewise.update(&byte, 1);
        EXPECT_EQ(piecewise.hex(), QString::fromLatin1(row.sha256)) << row.name;
    }
    // A file that does not exist gives an empty string, not a digest.
    EXPECT_TRUE(sha256HexDigestOfFile(dir.filePath(QStringLiteral("missing"))).isEmpty());
}

} // namespace
