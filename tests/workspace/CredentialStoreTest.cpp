#include "workspace/CredentialStore.h"
#include "workspace/Digest.h"

#include <QFile>
#include <QTemporaryDir>

#include "tests/support/MemorySecretStore.h"

#include <gtest/gtest.h>

namespace {

class FailingSecretStore : public SecretStore {
public:
    bool writeSecret(const QString&, const QString&) override { return false; }
    std::optional<QString> readSecret(const QString&) override { return std::nullopt; }
};

class CredentialStoreTest : public ::testing::Test {
protected:
    QString preferences() const { return m_dir.filePath(QStringLiteral("prefs/orvane.ini")); }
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
    const StoredCredentials credentials = store.load();
    EXPECT_TRUE(credentials.userName.isEmpty());
    EXPECT_TRUE(credentials.password.isEmpty());
}

TEST_F(CredentialStoreTest, KeepsTheLastAccountWithoutWritingThePassword)
{
    auto secrets = std::make_shared<MemorySecretStore>();
    CredentialStore(preferences(), secrets).save(QStringLiteral("wang_fang"), QStringLiteral("s3cret密码"));

    const StoredCredentials credentials = CredentialStore(preferences(), secrets).load();
    EXPECT_EQ(credentials.userName, u"wang_fang");
    EXPECT_EQ(credentials.password, QStringLiteral("s3cret密码"));
    EXPECT_TRUE(preferencesContent().contains("wang_fang"));
    EXPECT_FALSE(preferencesContent().contains("s3cret"));
}

TEST_F(CredentialStoreTest, WithoutASecretStoreOnlyTheNameIsKept)
{
    for (std::shared_ptr<SecretStore> secrets :
         {std::shared_ptr<SecretStore>(), std::shared_ptr<SecretStore>(std::make_shared<FailingSecretStore>())}) {
        CredentialStore store(preferences(), secrets);
        store.save(QStringLiteral("zhao"), QStringLiteral("hunter22"));
        const StoredCredentials credentials = store.load();
        EXPECT_EQ(credentials.userName, u"zhao");
        EXPECT_TRUE(credentials.password.isEmpty());
        EXPECT_FALSE(preferencesContent().contains("hunter22"));
    }
}

TEST_F(CredentialStoreTest, APasswordNeverComesBackBesideAnotherName)
{
    auto secrets = std::make_shared<MemorySecretStore>();
    CredentialStore(preferences(), secrets).save(QStringLiteral("first"), QStringLiteral("pw-first"));
    // The second account's password could not be kept.
    CredentialStore(preferences(), std::make_shared<FailingSecretStore>())
        .save(QStringLiteral("second"), QStringLiteral("pw-second"));
    const StoredCredentials credentials = CredentialStore(preferences(), secrets).load();
    EXPECT_EQ(credentials.userName, u"second");
    EXPECT_TRUE(credentials.password.isEmpty());
}

TEST_F(CredentialStoreTest, DesktopKeychainWithoutASessionFailsFastAndLeaksNothing)
{
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    qunsetenv("DISPLAY");
    CredentialStore store(preferences(), std::make_shared<KeychainSecretStore>());
    store.save(QStringLiteral("chen"), QStringLiteral("plain-pw"));
    EXPECT_EQ(store.load().userName, u"chen");
    EXPECT_FALSE(preferencesContent().contains("plain-pw"));
}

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

} // namespace
