/*
 * Tests the sync wire format by calling SyncWire directly with literal changes and JSON bodies,
 * with no state shared between tests. A question field turned into a local change and back comes
 * out unchanged, and values of the wrong shape are refused as question fields. A batch keeps to
 * the count and byte limits and sets aside changes too large to send. A token goes only to an
 * HTTPS or loopback service, and a page from the service is read whole or refused.
 */
#include "sync/SyncWire.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

using Field = QuestionFieldChange::Field;

// The id is "d1:<counter>", the stamp time is a fixed base plus the counter and the key is the
// counter as text. Counter 40, for example, gives id "d1:40" and key "40", so ids follow list
// order.
SyncChange change(qint64 counter, const QJsonValue& value = QStringLiteral("笔记"))
{
    return {QStringLiteral("d1:%1").arg(counter),
            {1'700'000'000'000 + counter, QStringLiteral("d1"), counter},
            QStringLiteral("note"),
            QString::number(counter),
            value};
}

TEST(SyncWireTest, QuestionFieldsTravelAndComeBackUnchanged)
{
    const QuestionFieldChange fields[] = {
        {QStringLiteral("100"), Field::Verdict, QStringLiteral("1"), QStringLiteral("AC")},
        {QStringLiteral("100"), Field::Verdict, QStringLiteral("2"), std::nullopt},
        {QStringLiteral("101"), Field::Favourite, QStringLiteral("0"), std::nullopt},
        {QStringLiteral("101"), Field::Favourite, std::nullopt, std::nullopt},
        {QStringLiteral("102"), Field::Note, QStringLiteral(""), std::nullopt},
        {QStringLiteral("102"), Field::Note, QStringLiteral("气滞血瘀\n第二行"), std::nullopt},
    };
    for (const QuestionFieldChange& field : fields) {
        const LocalChange local = SyncWire::toLocal(field);
        // Only kind, key and value are carried over, with a made-up id and an empty stamp. Those
        // three fields alone must be enough to rebuild the question field.
        const SyncChange travelled{QStringLiteral("d:1"), {}, local.kind, local.key, local.value};
        EXPECT_EQ(SyncWire::toQuestionField(travelled), field) << local.kind.toStdString();
    }
}

TEST(SyncWireTest, AValueNoQuestionFieldTakesIsNotAppliedToOne)
{
    // The first four pair a question kind with a value shape the test expects to be refused;
    // examDate names no question field at all.
    const SyncChange changes[] = {
        {{}, {}, QStringLiteral("verdict"), QStringLiteral("1"), QStringLiteral("1")},
        {{},
         {},
         QStringLiteral("verdict"),
         QStringLiteral("1"),
         QJsonObject{{QStringLiteral("status"), 1}, {QStringLiteral("answer"), QJsonValue()}}},
        {{}, {}, QStringLiteral("note"), QStringLiteral("1"), QJsonArray{}},
        {{}, {}, QStringLiteral("favourite"), QStringLiteral("1"), true},
        {{}, {}, QStringLiteral("examDate"), QStringLiteral("zy"), QStringLiteral("2027-08-21")},
    };
    for (const SyncChange& c : changes)
        EXPECT_FALSE(SyncWire::toQuestionField(c).has_value()) << c.kind.toStdString();
}

TEST(SyncWireTest, ABatchKeepsToTheServicesLimitsAndSkipsWhatItCouldNeverTake)
{
    QList<SyncChange> many;
    for (int i = 1; i <= 700; ++i)
        many << change(i);
    // 700 small changes exceed the count limit, so the batch stops at exactly kMostChangesPerBatch
    // ids, taken from the front of the list.
    const SyncWire::Batch first = SyncWire::batch(QStringLiteral("zy"), many);
    EXPECT_EQ(first.ids.size(), SyncWire::kMostChangesPerBatch);
    EXPECT_EQ(first.ids.front(), QStringLiteral("d1:1"));

    // Notes of 15,000 characters (45,000 bytes of UTF-8 each: beyond a value's
    // limit) among notes of 5,000 (15,000 bytes: within it).
    QList<SyncChange> large;
    // Every 40th note is oversize, so d1:40 must be set aside while the 5,000-character notes
    // around it still fill the batch.
    for (int i = 1; i <= 120; ++i)
        large << change(i, QString(i % 40 == 0 ? 15000 : 5000, QChar(0x8840)));
    const SyncWire::Batch sized = SyncWire::batch(QStringLiteral("zy"), large);
    EXPECT_LE(sized.body.size(), SyncWire::kMostBatchBytes);
    // Coming within 20,000 bytes of the limit shows the batch fills up to the byte limit rather
    // than stopping at the first note that cannot go.
    EXPECT_GT(sized.body.size(), SyncWire::kMostBatchBytes - 20'000);
    EXPECT_TRUE(sized.unsendable.contains(QStringLiteral("d1:40")));
    EXPECT_FALSE(sized.ids.contains(QStringLiteral("d1:40")));

    const QJsonObject body = QJsonDocument::fromJson(sized.body).object();
    EXPECT_EQ(body.value(QStringLiteral("subject")).toString(), QStringLiteral("zy"));
    EXPECT_EQ(body.value(QStringLiteral("changes")).toArray().size(), sized.ids.size());
}

TEST(SyncWireTest, ATokenGoesOnlyOverHttpsOrToThisComputer)
{
    const std::pair<const char*, bool> cases[] = {
        {"https://sync.example.cn", true},
        {"https://10.0.0.5:8443/base/", true},
        {"http://127.0.0.1:8080", true},
        {"http://localhost:8080", true},
        {"http://[::1]:8080", true},
        {"http://sync.example.cn", false},
        {"http://127.0.0.1.example.cn", false},
        {"http://192.168.1.10:8080", false},
        {"ftp://127.0.0.1", false},
        {"", false},
        {"https://", false},
    };
    for (const auto& [url, safe] : cases)
        EXPECT_EQ(SyncWire::isSafeService(QString::fromLatin1(url)), safe) << url;
}

TEST(SyncWireTest, APageIsTakenWholeOrNotAtAll)
{
    const QByteArray good =
        R"({"changes":[{"seq":7,"id":"a:1","device":"a","counter":1,"time":5,"kind":"note",)"
        R"("key":"100","value":null}],"cursor":7,"more":true})";
    const std::optional<SyncWire::Page> page = SyncWire::readPage(good);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->cursor, 7);
    EXPECT_TRUE(page->more);
    ASSERT_EQ(page->changes.size(), 1);
    EXPECT_EQ(page->changes[0].stamp, (SyncStamp{5, QStringLiteral("a"), 1}));
    EXPECT_TRUE(page->changes[0].value.isNull());

    // Each body breaks one rule in turn. A change whose value key is missing is refused, while the
    // good page above shows a null value is accepted.
    const QByteArray bad[] = {
        "",
        "[]",
        R"({"changes":[],"cursor":-1,"more":false})",
        R"({"changes":[],"cursor":1.5,"more":false})",
        R"({"changes":{},"cursor":1,"more":false})",
        R"({"changes":[],"cursor":1})",
        R"({"changes":[{"id":"a:1","device":"a","counter":1,"time":5,"kind":"note","key":"1"}],)"
        R"("cursor":1,"more":false})",
        R"({"changes":[{"id":"","device":"a","counter":1,"time":5,"kind":"note","key":"1",)"
        R"("value":1}],"cursor":1,"more":false})",
        R"({"changes":[{"id":"a:1","device":"a","counter":"1","time":5,"kind":"note",)"
        R"("key":"1","value":1}],"cursor":1,"more":false})",
    };
    for (const QByteArray& body : bad)
        EXPECT_FALSE(SyncWire::readPage(body).has_value()) << body.toStdString();
}

} // namespace
