/*
 * Exercises SqlConnection and its ResultSet on an encrypted copy of the small test bank. The
 * fixture writes that bank into a temporary folder, opens it with the test passphrase and turns
 * statement caching on, so every query here also goes through the statement cache. executeQuery
 * and executeUpdate give nothing when a statement cannot be prepared or bound. A ResultSet reads
 * columns by position or by result name, matched in any letter case, and returns a null string for
 * SQL NULL, an unknown name or an out-of-range index. The later tests cover opening with a wrong
 * key, a page cache size and the encryption of the file on disk.
 */
#include "bank/SqlConnection.h"
#include "tests/support/TestBank.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class SqlConnectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_path = m_dir.filePath(QStringLiteral("MedicalDB.db"));
        TestBank::write(TestBank::small(), m_path);
        m_db = SqlConnection::open(m_path, TestBank::passphrase());
        ASSERT_TRUE(m_db);
        // Caching on means repeated SQL text reuses prepared statements, which is what the
        // two-cursors test relies on.
        m_db->setShouldCacheStatements(true);
    }

    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<SqlConnection> m_db;
};

TEST_F(SqlConnectionTest, ColumnsByResultNameInAnyCaseOrByPosition)
{
    // The selected columns of tCateList come first and d.* follows, so index 0 is queTypeId and
    // tQue's own columns are reachable by name.
    auto rows = m_db->executeQuery(
        QStringLiteral("select a.queTypeId, a.publicQueText, d.* from tQue d, tCateList a "
                       "where a.cateListId = d.cateListId and d.queId = ?"),
        {QStringLiteral("101")});
    ASSERT_TRUE(rows);
    ASSERT_TRUE(rows->next());
    EXPECT_EQ(rows->stringForColumn(QStringLiteral("queTypeId")), u"3");
    EXPECT_EQ(rows->stringForColumn(QStringLiteral("QUETYPEID")), u"3");
    EXPECT_EQ(rows->stringForColumn(QStringLiteral("publicqueText")),
              QStringLiteral("患者，女，32岁。"));
    EXPECT_EQ(rows->stringForColumnIndex(0), u"3");
    EXPECT_EQ(rows->stringForColumn(QStringLiteral("queText")), QStringLiteral("最可能的诊断是"));
    EXPECT_TRUE(rows->stringForColumn(QStringLiteral("userNote")).isNull())
        << "NULL reads as no value";
    // Lookups that match nothing give a null string rather than failing the row.
    EXPECT_TRUE(rows->stringForColumn(QStringLiteral("noSuchColumn")).isNull());
    EXPECT_TRUE(rows->stringForColumnIndex(99).isNull());
    EXPECT_FALSE(rows->next());
}

TEST_F(SqlConnectionTest, AliasedColumnsKeepTheirPlainNameBesideASubquery)
{
    // SQLite names such columns "a.queTypeId" when selecting from a subquery.
    auto rows = m_db->executeQuery(QStringLiteral(
        "select a.queTypeId, a.cateId, length(d.queText) len, d.* from (select * from tQue) d, "
        "tCateList a where a.cateListId = d.cateListId and d.queId = 101"));
    ASSERT_TRUE(rows && rows->next());
    // The reported name keeps the table prefix, yet the plain name still finds the column, and so
    // does the alias len.
    EXPECT_EQ(rows->columnName(0), u"a.queTypeId");
    EXPECT_EQ(rows->stringForColumn(QStringLiteral("queTypeId")), u"3");
    EXPECT_EQ(rows->stringForColumn(QStringLiteral("cateId")), u"2");
    // len is the character count of question 101's text 最可能的诊断是, which is 7.
    EXPECT_EQ(rows->stringForColumn(QStringLiteral("len")), u"7");
    EXPECT_FALSE(rows->stringForColumn(QStringLiteral("queText")).isNull());
}

TEST_F(SqlConnectionTest, EmptyTextIsNotNull)
{
    ASSERT_TRUE(m_db->executeUpdate(QStringLiteral("update tQue set userNote = ? where queId = ?"),
                                    {QStringLiteral(""), qint64(100)}));
    auto rows = m_db->executeQuery(QStringLiteral("select userNote from tQue where queId = 100"));
    ASSERT_TRUE(rows && rows->next());
    // An empty string written through a parameter reads back as empty but not null, unlike
    // userNote of question 101 above.
    EXPECT_FALSE(rows->stringForColumn(QStringLiteral("userNote")).isNull());
    EXPECT_TRUE(rows->stringForColumn(QStringLiteral("userNote")).isEmpty());
}

TEST_F(SqlConnectionTest, ParametersBindInOrder)
{
    // Extra arguments are ignored.
    auto rows =
        m_db->executeQuery(QStringLiteral("select count(*) n from tQue where cateListId = ?"),
                           {QStringLiteral("11"), QStringLiteral("ignored")});
    ASSERT_TRUE(rows && rows->next());
    EXPECT_EQ(rows->stringForColumn(QStringLiteral("n")), u"3");
    // The first result set is closed before the next statements are run.
    rows->close();
    // Too few arguments make the query fail.
    EXPECT_FALSE(m_db->executeQuery(
        QStringLiteral("select * from tQue where queId = ? and ord = ?"), {QStringLiteral("100")}));
    EXPECT_FALSE(m_db->executeUpdate(QStringLiteral("update tQue set userFav = ? where queId = ?"),
                                     {QStringLiteral("1")}));
    // A null text binds NULL, an integer binds as an integer.
    ASSERT_TRUE(
        m_db->executeUpdate(QStringLiteral("update tQue set userAnswer = ? where queId = ?"),
                            {QString(), qint64(100)}));
    auto nulls =
        m_db->executeQuery(QStringLiteral("select count(*) from tQue where userAnswer is null"));
    ASSERT_TRUE(nulls && nulls->next());
    EXPECT_EQ(nulls->stringForColumnIndex(0), u"4");
}

TEST_F(SqlConnectionTest, TheSameCachedStatementCanBeOpenTwiceAtOnce)
{
    const QString sql = QStringLiteral("select * from tQueOpt where queId = ?");
    auto outer = m_db->executeQuery(sql, {QStringLiteral("100")});
    ASSERT_TRUE(outer && outer->next());
    // The same SQL text is run again while outer is still mid-read, so the cache must not rebind
    // or reset the statement outer is using.
    auto inner = m_db->executeQuery(sql, {QStringLiteral("101")});
    ASSERT_TRUE(inner && inner->next());
    EXPECT_EQ(outer->stringForColumn(QStringLiteral("queId")), u"100");
    EXPECT_EQ(inner->stringForColumn(QStringLiteral("queId")), u"101");
    int outerRows = 1;
    while (outer->next())
        ++outerRows;
    // outer still yields all three option rows of question 100 after inner has run.
    EXPECT_EQ(outerRows, 3);
    inner->close();
    outer->close();
    // Reused after closing: starts from the first row again with new arguments.
    auto again = m_db->executeQuery(sql, {QStringLiteral("102")});
    ASSERT_TRUE(again && again->next());
    EXPECT_EQ(again->stringForColumn(QStringLiteral("optName")), u"A");
}

TEST_F(SqlConnectionTest, StatementsThatCannotBePreparedGiveNothing)
{
    EXPECT_FALSE(m_db->executeQuery(QStringLiteral("select * from noSuchTable")));
    EXPECT_FALSE(m_db->executeQuery(QStringLiteral("not sql at all")));
    EXPECT_FALSE(m_db->executeUpdate(QStringLiteral("update noSuchTable set a = 1")));
}

TEST_F(SqlConnectionTest, AResultSetOutlivingItsConnectionIsHarmless)
{
    auto rows = m_db->executeQuery(QStringLiteral("select * from tQue"));
    ASSERT_TRUE(rows && rows->next());
    // After the connection is closed it refuses new queries, and closing the orphaned result set
    // afterwards must not fail.
    m_db->close();
    EXPECT_FALSE(m_db->isOpen());
    EXPECT_FALSE(m_db->executeQuery(QStringLiteral("select * from tQue")));
    rows->close();
}

TEST_F(SqlConnectionTest, AWrongKeyOrAFileThatIsNoDatabaseIsRefusedAtOpen)
{
    // A wrong passphrase or an empty key is rejected when the file is opened rather than at the
    // first query.
    EXPECT_FALSE(SqlConnection::open(m_path, QByteArrayLiteral("not the passphrase")))
        << "wrong passphrase";
    EXPECT_FALSE(SqlConnection::open(m_path, QByteArray())) << "no key for an encrypted file";
    const QString junk = m_dir.filePath(QStringLiteral("junk.db"));
    QFile file(junk);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(220, 'x'));
    file.close();
    EXPECT_FALSE(SqlConnection::open(junk, TestBank::passphrase())) << "220 bytes of text";
    // The refused attempts leave the bank intact; the right passphrase still opens it.
    EXPECT_TRUE(SqlConnection::open(m_path, TestBank::passphrase()));
}

TEST_F(SqlConnectionTest, APageCacheCanBeAsked)
{
    // pageCacheKiB is given in KiB; SQLite reports such a size as a negative cache_size, so 32768
    // reads back as -32768.
    auto db = SqlConnection::open(m_path, TestBank::passphrase(), {.pageCacheKiB = 32768});
    ASSERT_TRUE(db);
    std::optional<ResultSet> size = db->executeQuery(QStringLiteral("PRAGMA cache_size"));
    ASSERT_TRUE(size && size->next());
    EXPECT_EQ(size->stringForColumnIndex(0), u"-32768");
}

TEST_F(SqlConnectionTest, FileIsEncrypted)
{
    QFile file(m_path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Neither the plain SQLite header nor a known question text appears in the raw bytes of the
    // file.
    EXPECT_FALSE(bytes.startsWith("SQLite format 3"));
    EXPECT_FALSE(bytes.contains(QStringLiteral("阴阳的基本概念是").toUtf8()));
}

} // namespace
