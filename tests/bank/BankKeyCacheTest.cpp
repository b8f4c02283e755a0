/*
 * Checks BankKeyCache::keyFor. A missing or empty file gets the passphrase back unchanged, while a
 * written bank gets a derived key that repeats for the same file and opens it just as the
 * passphrase does. Another passphrase, or a replaced file, gives a different key. countQuestions
 * opens a bank with a given key and returns its tQue count, or "unreadable".
 */
#include "bank/BankKeyCache.h"
#include "bank/SqlConnection.h"
#include "tests/support/TestBank.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Any open or query failure gives "unreadable", so a wrong key shows as that text rather than as a
// crash.
QString countQuestions(const QString& path, const QByteArray& key)
{
    std::unique_ptr<SqlConnection> db = SqlConnection::open(path, key);
    std::optional<ResultSet> rows =
        db ? db->executeQuery(QStringLiteral("select count(*) from tQue")) : std::nullopt;
    return rows && rows->next() ? rows->stringForColumnIndex(0) : QStringLiteral("unreadable");
}

TEST(BankKeyCacheTest, AFileWithoutSaltIsKeyedWithThePassphrase)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("none.db"));
    // A missing file and a zero-byte file both fall back to the passphrase itself.
    EXPECT_EQ(BankKeyCache::keyFor(missing, TestBank::passphrase()), TestBank::passphrase());
    QFile empty(dir.filePath(QStringLiteral("empty.db")));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    EXPECT_EQ(BankKeyCache::keyFor(empty.fileName(), TestBank::passphrase()),
              TestBank::passphrase());
}

TEST(BankKeyCacheTest, TheDerivedKeyOpensTheBankLikeThePassphrase)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("MedicalDB.db"));
    TestBank::write(TestBank::small(), path);
    const QByteArray raw = BankKeyCache::keyFor(path, TestBank::passphrase());
    EXPECT_TRUE(raw.startsWith("x'"));
    // 67 characters: after the two-character x' prefix, 65 remain, which fits SQLCipher's raw-key
    // literal x'<64 hex digits>'.
    EXPECT_EQ(raw.size(), 67);
    // A second call for the same file gives the same key.
    EXPECT_EQ(BankKeyCache::keyFor(path, TestBank::passphrase()), raw);
    EXPECT_EQ(countQuestions(path, raw), u"4");
    EXPECT_EQ(countQuestions(path, TestBank::passphrase()), u"4");

    const QByteArray wrong = BankKeyCache::keyFor(path, QByteArrayLiteral("another passphrase"));
    EXPECT_NE(wrong, raw);
    EXPECT_EQ(countQuestions(path, wrong), u"unreadable");
}

TEST(BankKeyCacheTest, AReplacedFileGetsItsOwnKey)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("MedicalDB.db"));
    TestBank::write(TestBank::small(), path);
    const QByteArray first = BankKeyCache::keyFor(path, TestBank::passphrase());
    ASSERT_TRUE(QFile::remove(path));
    BankContent bigger = TestBank::small();
    // The extra question copies the first one under id 999, so the new bank counts 5.
    bigger.questions.push_back(bigger.questions.front());
    bigger.questions.back().queId = QStringLiteral("999");
    TestBank::write(bigger, path);
    const QByteArray second = BankKeyCache::keyFor(path, TestBank::passphrase());
    // The key is computed again for the replaced file rather than reused from the first one.
    EXPECT_NE(first, second) << "a new file has a new salt";
    EXPECT_EQ(countQuestions(path, second), u"5");
}

} // namespace
