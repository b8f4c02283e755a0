#include "server/ProgressStore.h"
#include "tests/server/StoreParam.h"
#include "tests/support/PostgresProcess.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString kAccount = QStringLiteral("li_ming");
const QString kSubject = QStringLiteral("zyys");

ProgressChange note(const QString& id, const QByteArray& value = QByteArrayLiteral("1"))
{
    return {id,
            QStringLiteral("desk-1"),
            1,
            1'700'000'000'000,
            QStringLiteral("note"),
            QStringLiteral("q-") + id,
            value};
}

// A batch straight into each kind of store, below the service: what is kept,
// in which order, and what comes back.
class ProgressStoreTest : public ::testing::TestWithParam<Store> {
protected:
    void SetUp() override
    {
        QString location = m_folder.filePath(QStringLiteral("accounts.db"));
        if (GetParam() == Store::Postgres) {
            makePostgresDatabase(QStringLiteral("progress"), location);
            if (location.isEmpty())
                return;
        }
        m_store = ProgressStore::open(location);
        ASSERT_TRUE(m_store);
    }

    std::vector<StoredChange> stored(qint64 cursor = 0)
    {
        const std::optional<std::vector<StoredChange>> changes =
            m_store->changesSince(kAccount, kSubject, cursor, 1000);
        EXPECT_TRUE(changes.has_value());
        return changes.value_or(std::vector<StoredChange>());
    }

    static QStringList idsOf(const std::vector<StoredChange>& changes)
    {
        QStringList ids;
        for (const StoredChange& stored : changes)
            ids.append(stored.change.id);
        return ids;
    }

    QTemporaryDir m_folder;
    std::unique_ptr<ProgressStore> m_store;
};

TEST_P(ProgressStoreTest, AnIdTwiceInOneBatchIsKeptOnceAsItFirstCame)
{
    const std::optional<ProgressStore::Appended> appended =
        m_store->append(kAccount, kSubject,
                        {note(QStringLiteral("a"), "\"first\""), note(QStringLiteral("b")),
                         note(QStringLiteral("a"), "\"second\""), note(QStringLiteral("b"))});
    ASSERT_TRUE(appended);
    EXPECT_EQ(appended->accepted, 2);
    EXPECT_EQ(appended->duplicates, 2);
    const std::vector<StoredChange> changes = stored();
    ASSERT_EQ(idsOf(changes), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(changes[0].change.value, "\"first\"");
}

TEST_P(ProgressStoreTest, NewIdsAmongStoredOnesFollowInTheBatchsOrder)
{
    ASSERT_TRUE(m_store->append(kAccount, kSubject,
                                {note(QStringLiteral("b")), note(QStringLiteral("d"))}));
    const qint64 cursor = stored().back().seq;

    const std::optional<ProgressStore::Appended> appended = m_store->append(
        kAccount, kSubject,
        {note(QStringLiteral("e")), note(QStringLiteral("b")), note(QStringLiteral("a")),
         note(QStringLiteral("d")), note(QStringLiteral("c"))});
    ASSERT_TRUE(appended);
    EXPECT_EQ(appended->accepted, 3);
    EXPECT_EQ(appended->duplicates, 2);
    const std::vector<StoredChange> changes = stored();
    EXPECT_EQ(idsOf(changes),
              (QStringList{QStringLiteral("b"), QStringLiteral("d"), QStringLiteral("e"),
                           QStringLiteral("a"), QStringLiteral("c")}));
    for (std::size_t i = 1; i < changes.size(); ++i)
        EXPECT_GT(changes[i].seq, changes[i - 1].seq);
    EXPECT_EQ(idsOf(stored(cursor)),
              (QStringList{QStringLiteral("e"), QStringLiteral("a"), QStringLiteral("c")}));
}

TEST_P(ProgressStoreTest, EveryFieldComesBackAsItWasSent)
{
    const ProgressChange sent{
        QStringLiteral("d:7.x-1"),
        QStringLiteral("phone_2"),
        9'007'199'254'740'991,
        1'700'000'000'123,
        QStringLiteral("note"),
        QStringLiteral("他说\"见\\附录\" 😀 ' OR 1=1 --"),
        QByteArrayLiteral(
            R"({"text":"\"引号\" \\ 反斜杠 \u0000 \ud83d\ude00 😀 ','); DROP TABLE x; --","n":[1.5e3,null,true]})")};
    ASSERT_TRUE(m_store->append(kAccount, kSubject, {sent}));
    const std::vector<StoredChange> changes = stored();
    ASSERT_EQ(changes.size(), 1u);
    const ProgressChange& back = changes[0].change;
    EXPECT_EQ(back.id, sent.id);
    EXPECT_EQ(back.device, sent.device);
    EXPECT_EQ(back.counter, sent.counter);
    EXPECT_EQ(back.time, sent.time);
    EXPECT_EQ(back.kind, sent.kind);
    EXPECT_EQ(back.key, sent.key);
    EXPECT_EQ(back.value, sent.value);
}

INSTANTIATE_TEST_SUITE_P(Stores, ProgressStoreTest,
                         ::testing::Values(Store::Sqlite, Store::Postgres), storeName);

} // namespace
