/*
 * Tests SessionTokenStore, which keeps one session token per account in a secret store. When that
 * store refuses or is absent, it falls back to a file readable by its owner only. save, find and
 * take answer through callbacks on a QObject context, and the fixture helpers wait on an event
 * loop for them. DataNotices collects the message the user is told when the fallback file is used,
 * and each test checks how often that message appears.
 */
#include "workspace/SessionTokenStore.h"
#include "workspace/DataNotices.h"

#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include "tests/support/MemorySecretStore.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

const QString kAccount = QStringLiteral("li_ming");
// This notice is expected exactly once whenever a token has to go to the fallback file.
const QString kNotice = QStringLiteral("本机没有可用的密钥存储，登录凭据已保存在仅您可读的文件中");

// The token text is 64 copies of digit, so a found token shows which save it came from; a negative
// offset gives a token that has already expired.
SessionToken tokenOf(char digit, qint64 secondsFromNow = 3600)
{
    return {QString(64, QLatin1Char(digit)),
            QDateTime::currentDateTimeUtc().addSecs(secondsFromNow)};
}

// A store that takes secrets until told to refuse them.
class RefusingSecretStore : public MemorySecretStore {
public:
    // While refusing, it stores nothing and answers false through the caller's context, as a
    // secret store that declines the write would.
    void writeSecret(const QString& key, const QString& secret, QObject* context,
                     Written done) override
    {
        if (!refusing) {
            MemorySecretStore::writeSecret(key, secret, context, std::move(done));
            return;
        }
        answer(context, [done = std::move(done)] { done(false); });
    }
    bool refusing = false;
};

class SessionTokenStoreTest : public ::testing::Test {
protected:
    // Drains notices left by earlier tests, so each test sees only its own.
    void SetUp() override { DataNotices::take(); }

    QString preferences() const { return m_dir.filePath(QStringLiteral("prefs/orvane.ini")); }

    // Waits (a few seconds at most) for the store to have kept the token.
    void save(SessionTokenStore& store, const QString& account, const SessionToken& token)
    {
        bool saved = false;
        QEventLoop loop;
        // The loop is the callback's context and quits as soon as save reports.
        store.save(account, token, &loop, [&] {
            saved = true;
            loop.quit();
        });
        // The single shot caps the wait at five seconds, and saved is checked first in case the
        // answer came before exec.
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        if (!saved)
            loop.exec();
        ASSERT_TRUE(saved);
    }

    // What the store hands out for account: its token text, empty for none.
    QString found(SessionTokenStore& store, const QString& account, bool take = false)
    {
        // The outer optional tells an answer apart from no answer at all; the inner one is the
        // token the store found, empty when it has none.
        std::optional<std::optional<SessionToken>> answer;
        QEventLoop loop;
        auto done = [&](std::optional<SessionToken> token) {
            answer = token;
            loop.quit();
        };
        if (take)
            store.take(account, &loop, done);
        else
            store.find(account, &loop, done);
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        if (!answer)
            loop.exec();
        EXPECT_TRUE(answer) << "the store never answered";
        // A missing answer and an empty answer both yield an empty string, the same as no token.
        return answer && *answer ? (*answer)->token : QString();
    }

    QByteArray fileContent(const SessionTokenStore& store) const
    {
        QFile file(store.filePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
};

TEST_F(SessionTokenStoreTest, AnsweringStoreKeepsTheTokenUnderTheAccountsKey)
{
    auto secrets = std::make_shared<MemorySecretStore>();
    SessionTokenStore store(preferences(), secrets);
    save(store, kAccount, tokenOf('a'));
    save(store, kAccount, tokenOf('b'));

    EXPECT_EQ(found(store, kAccount), QString(64, u'b')) << "the newer token replaces the older";
    EXPECT_TRUE(found(store, QStringLiteral("wang_wu")).isEmpty());
    // The only secret kept is named after the account, as session-token:li_ming.
    EXPECT_EQ(secrets->secrets.keys(), QStringList{QStringLiteral("session-token:li_ming")});
    EXPECT_FALSE(QFile::exists(store.filePath()));
    EXPECT_TRUE(DataNotices::take().isEmpty()) << "nothing to tell when the store takes it";

    // take answers with the token and removes it from the secret store.
    EXPECT_EQ(found(store, kAccount, true), QString(64, u'b'));
    EXPECT_TRUE(secrets->secrets.isEmpty()) << "taking deletes it";
    EXPECT_TRUE(found(store, kAccount).isEmpty());
}

TEST_F(SessionTokenStoreTest, WithoutAStoreTheTokenGoesToAnOwnerOnlyFileAndTheUserHearsOnce)
{
    auto secrets = std::make_shared<NoSecretStore>();
    SessionTokenStore store(preferences(), secrets);
    save(store, kAccount, tokenOf('c'));

    ASSERT_TRUE(QFile::exists(store.filePath()));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(store.filePath()).constData(), &info), 0);
    // Masking with 07777 also compares the setuid, setgid and sticky bits, so the mode must be
    // exactly owner read and write.
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_TRUE(fileContent(store).contains("\"li_ming\""));
    EXPECT_EQ(found(store, kAccount), QString(64, u'c'));
    EXPECT_TRUE(found(store, QStringLiteral("wang_wu")).isEmpty())
        << "the file names another account";
    EXPECT_EQ(DataNotices::take(), QStringList{kNotice});

    // Another account replaces the file; a new start tells the user nothing new.
    SessionTokenStore again(preferences(), secrets);
    save(again, QStringLiteral("wang_wu"), tokenOf('d'));
    EXPECT_TRUE(found(again, kAccount).isEmpty());
    EXPECT_EQ(found(again, QStringLiteral("wang_wu")), QString(64, u'd'));
    EXPECT_TRUE(DataNotices::take().isEmpty());

    // Taking an account the file does not hold answers nothing and leaves the file alone.
    EXPECT_TRUE(found(again, kAccount, true).isEmpty());
    EXPECT_TRUE(QFile::exists(again.filePath())) << "taking li_ming leaves wang_wu's token";
    EXPECT_EQ(found(again, QStringLiteral("wang_wu"), true), QString(64, u'd'));
    EXPECT_FALSE(QFile::exists(again.filePath()));
}

TEST_F(SessionTokenStoreTest, ATokenPastItsExpiryIsNotHandedOut)
{
    // The check runs against an answering store, a refusing one and none at all, each in its own
    // folder.
    const std::pair<const char*, std::shared_ptr<SecretStore>> stores[] = {
        {"answering", std::make_shared<MemorySecretStore>()},
        {"refusing", std::make_shared<NoSecretStore>()},
        {"none", nullptr}};
    for (const auto& [name, secrets] : stores) {
        QTemporaryDir dir;
        SessionTokenStore store(dir.filePath(QStringLiteral("orvane.ini")), secrets);
        // An offset of -1 gives a token that expired a second ago; find must not hand it out, and
        // a later save with 60 seconds left must still work.
        save(store, kAccount, tokenOf('e', -1));
        EXPECT_TRUE(found(store, kAccount).isEmpty()) << name;
        save(store, kAccount, tokenOf('f', 60));
        EXPECT_EQ(found(store, kAccount), QString(64, u'f')) << name;
    }
    // The refusing and absent cases queue the notice, and it is drained here.
    DataNotices::take();
}

TEST_F(SessionTokenStoreTest, TheFileHoldsOnlyWhatTheStoreRefusedAndGoesWhenItTakesAgain)
{
    auto secrets = std::make_shared<RefusingSecretStore>();
    SessionTokenStore store(preferences(), secrets);
    save(store, kAccount, tokenOf('1'));
    // From here on, writes to the secret store fail, so the second token goes to the file while
    // the first stays in the secret store.
    secrets->refusing = true;
    save(store, kAccount, tokenOf('2'));
    // Both places now hold a token, and find answers with the file's, which is the newer one.
    EXPECT_EQ(found(store, kAccount), QString(64, u'2')) << "the file's newer token wins";

    secrets->refusing = false;
    // Once writes succeed again the file is removed, leaving the secret store with the only copy.
    save(store, kAccount, tokenOf('3'));
    EXPECT_FALSE(QFile::exists(store.filePath()));
    EXPECT_EQ(found(store, kAccount), QString(64, u'3'));
    // The single refused write produced the notice exactly once.
    EXPECT_EQ(DataNotices::take(), QStringList{kNotice});
}

} // namespace
