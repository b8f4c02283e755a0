/*
 * Exercises the offline sign-in check. PasswordVerifier derives and matches PBKDF2-HMAC-SHA256
 * keys. OfflineVerifiers keeps one verifier per account in a JSON file and answers remember, check
 * and forgetIfMatches through a callback tied to a QObject context. The fixture helpers start each
 * call and turn the event loop until its callback sets a flag, so each test reads like synchronous
 * code. The tests cover a reopened store, what the file may and may not contain, damaged files,
 * binding the file to a device through a secret store, and answers dropped when their context is
 * destroyed.
 */
#include "workspace/OfflineVerifier.h"
#include "tests/support/MemorySecretStore.h"
#include "workspace/CredentialStore.h"
#include "workspace/Digest.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPasswordDigestor>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace {

// Turns the event loop until the flag is set, for up to 20 seconds (each
// derivation takes a fraction of a second, longer under sanitizers).
void waitFor(const bool& flag)
{
    // The deadline bounds the wait, so a store that never answers fails its assertion instead of
    // hanging the whole run.
    const QDeadlineTimer deadline(20000);
    // WaitForMoreEvents lets each pass sleep up to 50 ms for the queued answer instead of
    // spinning, and the flag is checked again after every pass.
    while (!flag && !deadline.hasExpired())
        QEventLoop().processEvents(QEventLoop::WaitForMoreEvents, 50);
}

class OfflineVerifierTest : public ::testing::Test {
protected:
    QString file() const { return m_dir.filePath(QStringLiteral("prefs/offline-signin.json")); }

    bool remember(OfflineVerifiers& store, const QString& account, const QString& password)
    {
        // done tells waitFor that the callback ran, and written keeps its result, so a timeout
        // reads as a failed write.
        bool done = false;
        bool written = false;
        // The callback is tied to this stack object, which outlives it because waitFor returns
        // only after the answer arrives or the deadline passes.
        QObject context;
        store.remember(account, password, &context, [&](bool ok) {
            written = ok;
            done = true;
        });
        waitFor(done);
        return written;
    }

    // The check's answer: empty when accepted, else the message for the user.
    QString check(const OfflineVerifiers& store, const QString& account, const QString& password)
    {
        bool done = false;
        // The placeholder differs from every real answer, so a check that never calls back fails
        // the comparison visibly instead of passing as an accepted empty message.
        QString answer = QStringLiteral("<no answer>");
        QObject context;
        store.check(account, password, &context, [&](const Result<void>& result) {
            answer = result.message();
            done = true;
        });
        waitFor(done);
        return answer;
    }

    void forgetIfMatches(OfflineVerifiers& store, const QString& account, const QString& password)
    {
        bool done = false;
        QObject context;
        // forgetIfMatches reports no result, so the tests read its outcome through find
        // afterwards.
        store.forgetIfMatches(account, password, &context, [&] { done = true; });
        waitFor(done);
    }

    // Each test gets a fresh temporary folder, so the verifier file under prefs starts absent.
    QTemporaryDir m_dir;
};

TEST(PasswordVerifierTest, IsPbkdf2HmacSha256OverTheUtf8Password)
{
    // The non-ASCII characters make the UTF-8 encoding of the password part of what is checked,
    // and the second password differs only in the case of one letter.
    const QString password = QStringLiteral("密码pass");
    PasswordVerifier verifier;
    verifier.salt = QByteArray("0123456789abcdef");
    verifier.iterations = 1000;
    // Qt's own PBKDF2, computed apart from the code under test.
    verifier.key = QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(),
                                                      verifier.salt, 1000, 32);
    EXPECT_TRUE(verifier.matches(password));
    EXPECT_FALSE(verifier.matches(QStringLiteral("密码pasS")));
    // An empty password must not match a key derived from a non-empty one.
    EXPECT_FALSE(verifier.matches(QString()));
}

TEST(PasswordVerifierTest, EachDerivationHasItsOwnSaltAndTheFullIterationCount)
{
    // Both derivations use derive's default count, which the assertions pin at 600000 with a
    // 16-byte salt and a 32-byte key.
    const std::optional<PasswordVerifier> first =
        PasswordVerifier::derive(QStringLiteral("pw1234"));
    const std::optional<PasswordVerifier> second =
        PasswordVerifier::derive(QStringLiteral("pw1234"));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->iterations, 600000);
    EXPECT_EQ(first->salt.size(), 16);
    EXPECT_EQ(first->key.size(), 32);
    EXPECT_NE(first->salt, second->salt);
    EXPECT_NE(first->key, second->key) << "the same password, told apart by the salt";
    EXPECT_TRUE(second->matches(QStringLiteral("pw1234")));
}

// Each row spoils one field of a copy of a verifier that does match, so a failing row names the
// field that matches failed to reject; a two-billion iteration count must be refused rather than
// run.
TEST(PasswordVerifierTest, AMalformedVerifierAcceptsNothing)
{
    PasswordVerifier good;
    good.salt = QByteArray(16, 's');
    good.iterations = 10;
    good.key =
        QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, "pw", good.salt, 10, 32);
    ASSERT_TRUE(good.matches(QStringLiteral("pw")));
    const struct {
        const char* what;
        std::function<void(PasswordVerifier&)> spoil;
    } rows[] = {
        {"no iterations", [](PasswordVerifier& v) { v.iterations = 0; }},
        {"too many iterations", [](PasswordVerifier& v) { v.iterations = 2'000'000'000; }},
        {"short salt", [](PasswordVerifier& v) { v.salt.chop(1); }},
        {"short key", [](PasswordVerifier& v) { v.key.chop(1); }},
        {"empty key", [](PasswordVerifier& v) { v.key.clear(); }},
    };
    for (const auto& row : rows) {
        // The copy is made per row, so one row's spoiling never carries into the next.
        PasswordVerifier spoilt = good;
        row.spoil(spoilt);
        EXPECT_FALSE(spoilt.matches(QStringLiteral("pw"))) << row.what;
    }
}

TEST_F(OfflineVerifierTest, AnAccountSignedInBeforeIsCheckedWithItsOwnPassword)
{
    // A store whose file does not yet exist answers with the plain connection-failure message, the
    // same one later given for an unknown account.
    OfflineVerifiers store(file());
    EXPECT_EQ(check(store, QStringLiteral("zhang_san"), QStringLiteral("secret88")),
              QStringLiteral("无法连接服务器，请检查网络"))
        << "never signed in here";
    ASSERT_TRUE(remember(store, QStringLiteral("zhang_san"), QStringLiteral("secret88")));
    ASSERT_TRUE(remember(store, QStringLiteral("li_si"), QStringLiteral("other123")));

    // A second store reading the same file shows the verifiers reached the disk and not only the
    // first store's memory.
    const OfflineVerifiers reopened(file());
    // Not the service's bare "登录失败": it says why the password could not be checked there.
    const QString kMismatch =
        QStringLiteral("登录失败：无法连接服务器，输入的密码与这台电脑上次登录时使用的密码不一致");
    const struct {
        const char* account;
        const char* password;
        QString answer;
    } rows[] = {
        {"zhang_san", "secret88", QString()},
        {"zhang_san", "secret89", kMismatch},
        {"zhang_san", "other123", kMismatch}, // another account's password
        {"li_si", "other123", QString()},
        {"Zhang_san", "secret88", QStringLiteral("无法连接服务器，请检查网络")}, // names are exact
    };
    // fromLatin1 is enough here because every account and password in the rows is ASCII.
    for (const auto& row : rows)
        EXPECT_EQ(
            check(reopened, QString::fromLatin1(row.account), QString::fromLatin1(row.password)),
            row.answer)
            << row.account << " / " << row.password;
}

TEST_F(OfflineVerifierTest, TheFileHoldsNeitherThePasswordNorItsDigest)
{
    const QString password = QStringLiteral("secret88口令");
    OfflineVerifiers store(file());
    ASSERT_TRUE(remember(store, QStringLiteral("zhang_san"), password));
    QFile written(file());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    const QByteArray md5 = QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Md5);
    // Every form a careless writer might keep is searched for: the raw UTF-8 bytes, the ASCII
    // prefix, lower and upper hex MD5, raw and Base64 MD5, and the Base64 password.
    for (const QByteArray& secret :
         {password.toUtf8(), QByteArray("secret88"), md5HexDigest(password).toLatin1(),
          md5HexDigest(password).toUpper().toLatin1(), md5, md5.toBase64(),
          password.toUtf8().toBase64()})
        EXPECT_FALSE(bytes.contains(secret)) << secret.toStdString();
    // Only the group and other read bits are masked; the owner's bits are not checked.
    EXPECT_EQ(QFileInfo(file()).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0)
        << "readable by its owner only";
    // The layout read here is accounts, then the account name, then an object with iterations,
    // salt and key, which is the layout the forgery test writes by hand.
    const QJsonObject entry = QJsonDocument::fromJson(bytes)
                                  .object()
                                  .value(QStringLiteral("accounts"))
                                  .toObject()
                                  .value(QStringLiteral("zhang_san"))
                                  .toObject();
    // The stored count and the Base64-decoded salt length must match what derive produces by
    // default.
    EXPECT_EQ(entry.value(QStringLiteral("iterations")).toInt(), 600000);
    EXPECT_EQ(
        QByteArray::fromBase64(entry.value(QStringLiteral("salt")).toString().toLatin1()).size(),
        16);
}

TEST_F(OfflineVerifierTest, APasswordTheServiceRefusedNoLongerOpensOffline)
{
    OfflineVerifiers store(file());
    ASSERT_TRUE(remember(store, QStringLiteral("wang_wu"), QStringLiteral("old-pass")));
    // A password that does not match leaves the entry in place, so a mistyped password the service
    // refuses cannot wipe a working verifier.
    forgetIfMatches(store, QStringLiteral("wang_wu"), QStringLiteral("typo-pass"));
    EXPECT_TRUE(store.find(QStringLiteral("wang_wu"))) << "a mistyped password forgets nothing";
    // Once the refused password is the stored one, the entry goes and check falls back to the
    // never-signed-in answer.
    forgetIfMatches(store, QStringLiteral("wang_wu"), QStringLiteral("old-pass"));
    EXPECT_FALSE(store.find(QStringLiteral("wang_wu")));
    EXPECT_EQ(check(store, QStringLiteral("wang_wu"), QStringLiteral("old-pass")),
              QStringLiteral("无法连接服务器，请检查网络"));
}

TEST_F(OfflineVerifierTest, ADamagedFileCountsAsNeverSignedIn)
{
    // The store has written nothing yet, so the prefs folder must be made before the damaged file
    // can be planted.
    QDir().mkpath(QFileInfo(file()).absolutePath());
    // The three contents are text that is not JSON, an account entry that is a string instead of
    // an object, and an entry whose salt, key and iteration count fall far below what derive
    // writes.
    for (const QByteArray& content :
         {QByteArray("not json"), QByteArray(R"({"accounts": {"zhao": "x"}})"),
          QByteArray(
              R"({"accounts": {"zhao": {"salt": "AAAA", "iterations": 5, "key": "AAAA"}}})")}) {
        QFile damaged(file());
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
        damaged.write(content);
        damaged.close();
        OfflineVerifiers store(file());
        EXPECT_EQ(check(store, QStringLiteral("zhao"), QStringLiteral("pw")),
                  QStringLiteral("无法连接服务器，请检查网络"))
            << content.toStdString();
        // remember must overwrite the damaged content rather than fail on it.
        ASSERT_TRUE(remember(store, QStringLiteral("zhao"), QStringLiteral("pw")))
            << "a new verifier replaces the damage";
        EXPECT_EQ(check(store, QStringLiteral("zhao"), QStringLiteral("pw")), QString());
    }
}

// With a secret store the file is bound to the device that wrote it: the
// same bytes on another device, or a verifier written in by hand, open nothing.
TEST_F(OfflineVerifierTest, WithASecretStoreACopiedOrForgedFileIsRefused)
{
    // here plays the device's secret store, and the file written with it carries a device entry
    // that check verifies against that store.
    const auto here = std::make_shared<MemorySecretStore>();
    OfflineVerifiers store(file(), here);
    ASSERT_TRUE(remember(store, QStringLiteral("zhou_ba"), QStringLiteral("pw1234")));
    ASSERT_TRUE(remember(store, QStringLiteral("wu_jiu"), QStringLiteral("pw5678")));
    EXPECT_EQ(check(store, QStringLiteral("zhou_ba"), QStringLiteral("pw1234")), QString());

    QFile written(file());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray original = written.readAll();
    written.close();
    // A verifier for a password the forger chose, in the file's own format.
    const std::optional<PasswordVerifier> forged =
        PasswordVerifier::derive(QStringLiteral("forged"), 1000);
    ASSERT_TRUE(forged);
    QJsonObject planted = QJsonDocument::fromJson(original).object();
    QJsonObject accounts = planted.value(QStringLiteral("accounts")).toObject();
    accounts.insert(
        QStringLiteral("zhou_ba"),
        QJsonObject{{QStringLiteral("salt"), QString::fromLatin1(forged->salt.toBase64())},
                    {QStringLiteral("iterations"), forged->iterations},
                    {QStringLiteral("key"), QString::fromLatin1(forged->key.toBase64())}});
    planted.insert(QStringLiteral("accounts"), accounts);
    // withoutSignature also drops the device entry, to test whether an unsigned file is accepted.
    QJsonObject withoutSignature = planted;
    withoutSignature.remove(QStringLiteral("device"));

    // elsewhere holds a different key under the same secret name, standing for a second device
    // with its own key.
    const auto elsewhere = std::make_shared<MemorySecretStore>();
    elsewhere->secrets = {{QStringLiteral("offline-signin:device-key"),
                           QString::fromLatin1(QByteArray(32, 'k').toBase64())}};
    const struct {
        const char* what;
        QByteArray content;
        std::shared_ptr<SecretStore> device;
        const char* password;
        QString answer;
    } rows[] = {
        {"the file on its own device", original, here, "pw1234", QString()},
        {"copied to another device", original, elsewhere, "pw1234",
         QStringLiteral("无法连接服务器，请检查网络")},
        {"a forged verifier, signature kept", QJsonDocument(planted).toJson(), here, "forged",
         QStringLiteral("无法连接服务器，请检查网络")},
        {"a forged verifier, signature dropped", QJsonDocument(withoutSignature).toJson(), here,
         "forged", QStringLiteral("无法连接服务器，请检查网络")},
        {"a forged file without a secret store", QJsonDocument(withoutSignature).toJson(), nullptr,
         "forged", QString()}, // as without binding: nothing to check it against
    };
    // Each row overwrites the file and builds a fresh store over it, so nothing an earlier row
    // read is reused.
    for (const auto& row : rows) {
        QFile out(file());
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(row.content);
        out.close();
        // row.device is nullptr in the last row, which is the unbound case.
        EXPECT_EQ(check(OfflineVerifiers(file(), row.device), QStringLiteral("zhou_ba"),
                        QString::fromLatin1(row.password)),
                  row.answer)
            << row.what;
    }

    // A new sign-in on the device signs only what the device wrote itself.
    QFile out(file());
    // The planted file, with its forged entry and kept signature, is put back before store
    // remembers a new account.
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(QJsonDocument(planted).toJson());
    out.close();
    // remember rewrites and signs the file while the forged zhou_ba entry is still in it.
    ASSERT_TRUE(remember(store, QStringLiteral("zheng_shi"), QStringLiteral("pw9999")));
    EXPECT_EQ(check(store, QStringLiteral("zheng_shi"), QStringLiteral("pw9999")), QString());
    EXPECT_EQ(check(store, QStringLiteral("zhou_ba"), QStringLiteral("forged")),
              QStringLiteral("无法连接服务器，请检查网络"))
        << "the planted entry was not signed along";
}

TEST_F(OfflineVerifierTest, TheCredentialStoreKeepsItsVerifiersBesideThePreferences)
{
    CredentialStore credentials(m_dir.filePath(QStringLiteral("prefs/orvane.ini")), nullptr);
    // Given the preferences file path, the verifier file is expected as offline-signin.json in the
    // same prefs folder.
    EXPECT_EQ(credentials.offlineVerifiers().filePath(), file());
}

TEST_F(OfflineVerifierTest, AnAnswerForAContextThatWentIsDropped)
{
    OfflineVerifiers store(file());
    ASSERT_TRUE(remember(store, QStringLiteral("sun_qi"), QStringLiteral("pw1234")));
    bool answered = false;
    {
        // The context dies at the end of this block, before the derivation can have finished.
        QObject context;
        store.check(QStringLiteral("sun_qi"), QStringLiteral("pw1234"), &context,
                    [&](const Result<void>&) { answered = true; });
    }
    // The derivation ends and its answer is queued; delivering it reaches no one.
    QThreadPool::globalInstance()->waitForDone();
    // Waiting for the global pool and then one processEvents pass gives any queued answer its
    // chance to be delivered, so answered staying false shows the answer was dropped.
    QCoreApplication::processEvents();
    EXPECT_FALSE(answered);
}

} // namespace
