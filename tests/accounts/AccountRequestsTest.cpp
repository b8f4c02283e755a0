/*
 * Table-driven tests of the account-service helpers, each called directly with no network. They
 * cover how a login reply is matched against the account and digest, and how a session token and
 * its expiry are taken from that reply. They also cover how registration replies and refusal
 * statuses are read, which account names pass, and how request URLs are built and encoded. Each
 * row names its case, so a failing expectation points straight at the row.
 */
#include "accounts/AccountRequests.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

// Every login case matches against this account and digest. The replies below reuse them verbatim,
// so only the detail under test differs.
const QString kAccount = QStringLiteral("li_ming");
const QString kDigest = QStringLiteral("e52d98c459819a11775936d8dfbb7929");

// One login reply and whether it should sign in. The name becomes the generated test's label.
struct ReplyCase {
    const char* name;
    QByteArray body;
    bool signsIn;
};

// gtest calls this to print a failing parameter, so the output shows the raw reply bytes.
void PrintTo(const ReplyCase& c, std::ostream* out)
{
    *out << c.name << " (reply " << c.body.toStdString() << ", signs in " << std::boolalpha
         << c.signsIn << ")";
}

class LoginReplyTest : public ::testing::TestWithParam<ReplyCase> {};

// Only the first bracketed array counts, and only its first element. Text around the array and
// extra keys are allowed. A ']' inside a string value, or a first element that is not an object,
// fails.
TEST_P(LoginReplyTest, ReadsOnlyTheFirstBracketedArray)
{
    EXPECT_EQ(AccountRequests::loginReplyMatches(GetParam().body, kAccount, kDigest),
              GetParam().signsIn);
}

// Also covered: the account is matched case-sensitively; a wrong or non-text digest fails; an open
// bracket with no close fails. A trailing byte that is not UTF-8 fails even when the array before
// it is well formed.
INSTANTIATE_TEST_SUITE_P(
    Table, LoginReplyTest,
    ::testing::Values(
        ReplyCase{"exact", R"([{"Account":"li_ming","md5":"e52d98c459819a11775936d8dfbb7929"}])",
                  true},
        ReplyCase{
            "text_around",
            R"(ok <b>[{"Account":"li_ming","md5":"e52d98c459819a11775936d8dfbb7929","x":1}]</b> [x)",
            true},
        ReplyCase{"bracket_inside_string",
                  R"([{"Account":"li_ming","md5":"e52d98c459819a11775936d8dfbb7929","n":"a]b"}])",
                  false},
        ReplyCase{"empty_array", "[]", false},
        ReplyCase{"first_not_object",
                  R"(["li_ming",{"Account":"li_ming","md5":"e52d98c459819a11775936d8dfbb7929"}])",
                  false},
        ReplyCase{"case_differs",
                  R"([{"Account":"Li_Ming","md5":"e52d98c459819a11775936d8dfbb7929"}])", false},
        ReplyCase{"wrong_digest",
                  R"([{"Account":"li_ming","md5":"00000000000000000000000000000000"}])", false},
        ReplyCase{"digest_not_text", R"([{"Account":"li_ming","md5":5}])", false},
        ReplyCase{"no_brackets", "true", false},
        ReplyCase{"only_open_bracket", R"([{"Account":"li_ming")", false},
        ReplyCase{
            "not_utf8",
            QByteArray(
                "[{\"Account\":\"li_ming\",\"md5\":\"e52d98c459819a11775936d8dfbb7929\"}]\xff"),
            false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RegisterReplyTest, TrueAnywhereInThatCase)
{
    // Registration succeeds when a lowercase true appears anywhere in the body. Upper case, other
    // text and an empty body do not.
    const std::pair<QByteArray, bool> rows[] = {{"true", true},
                                                {"registration: true.", true},
                                                {"TRUE", false},
                                                {"该用户名已被注册", false},
                                                {"", false}};
    for (const auto& [body, registered] : rows)
        EXPECT_EQ(AccountRequests::readRegisterReply(body).registered, registered)
            << body.constData();
    // The body comes back as text when it decodes as UTF-8, so the service's message can be shown.
    // Bytes that do not decode give empty text.
    EXPECT_EQ(AccountRequests::readRegisterReply(QStringLiteral("该用户名已被注册").toUtf8()).text,
              QStringLiteral("该用户名已被注册"));
    EXPECT_TRUE(AccountRequests::readRegisterReply("bad \xff\xfe").text.isEmpty())
        << "not UTF-8: no text";
}

TEST(AccountNameTest, DigitsLettersUnderscore)
{
    // Only ASCII letters, digits and underscores pass. Spaces, hyphens, non-ASCII letters, &, path
    // separators, tabs and newlines fail, whether leading, inside or trailing.
    for (const char* good : {"li_ming", "A1", "_"})
        EXPECT_TRUE(AccountRequests::isAsciiWord(QString::fromUtf8(good))) << good;
    for (const char* bad : {"", "li ming", "li-ming", "李明", "a&b", "abc\n", "abc\r\n", "\nabc",
                            "ab\ncd", "abc\t", "../escaped", "a/b"})
        EXPECT_FALSE(AccountRequests::isAsciiWord(QString::fromUtf8(bad)))
            << "name " << QString::fromUtf8(bad).toUtf8().toPercentEncoding().toStdString();
}

TEST(AccountUrlTest, ValuesAreEncodedSoTheyCannotChangeTheQuery)
{
    // A name holding & and = must stay a single query value rather than add an item x. The empty
    // argument is still sent as the phone item.
    const QUrl url = AccountRequests::registerUrl(
        QStringLiteral("http://127.0.0.1:9/"), QStringLiteral("wang"), QStringLiteral("d"),
        QStringLiteral("王&x=1"), QString(), QStringLiteral("1 2"));
    EXPECT_EQ(url.path(), u"/mobile/register.php");
    const QUrlQuery query(url);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("command")), u"register");
    EXPECT_EQ(query.queryItemValue(QStringLiteral("name"), QUrl::FullyDecoded),
              QStringLiteral("王&x=1"));
    EXPECT_FALSE(query.hasQueryItem(QStringLiteral("x")));
    EXPECT_TRUE(query.hasQueryItem(QStringLiteral("phone")));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("qq"), QUrl::FullyDecoded), u"1 2");
    // The base may end with or without a slash; the path is appended exactly once.
    EXPECT_EQ(AccountRequests::loginUrl(QStringLiteral("http://h:1"), QStringLiteral("a"),
                                        QStringLiteral("b"))
                  .toString(),
              u"http://h:1/mobile/register.php?command=login&account=a&md5=b");
    EXPECT_EQ(AccountRequests::signOutUrl(QStringLiteral("http://h:1/")).toString(),
              u"http://h:1/sync/v1/signout");
}

TEST(LoginTokenTest, TakenOnlyWhenWellFormed)
{
    // A 64-character lowercase hex token. The mixed token uses all sixteen hex digits, showing
    // each one is accepted.
    const QByteArray token(64, 'a');
    const QByteArray mixed = "0123456789abcdef" + QByteArray(48, 'f');
    // The reply as a service that hands out tokens sends it, with the two fields given.
    const auto reply = [](const QByteArray& fields) {
        return R"([{"Account":"li_ming","md5":"e52d98c459819a11775936d8dfbb7929")" + fields + "}]";
    };
    // Each row gives the reply, the token expected (empty when none should be taken) and the
    // expiry that token should carry.
    const struct {
        const char* name;
        QByteArray body;
        QByteArray token; // empty: no token
        const char* expires;
    } rows[] = {
        {"both", reply(R"(,"token":")" + mixed + R"(","expires":"2027-01-13T12:00:00Z")"), mixed,
         "2027-01-13T12:00:00Z"},
        {"utc_offset",
         reply(R"(,"token":")" + token + R"(","expires":"2027-01-13T12:00:00+00:00")"), token,
         "2027-01-13T12:00:00Z"},
        {"fractional_seconds",
         reply(R"(,"token":")" + token + R"(","expires":"2027-01-13T12:00:00.250Z")"), token,
         "2027-01-13T12:00:00.250Z"},
        {"older_service", reply(""), "", ""},
        {"no_expiry", reply(R"(,"token":")" + token + R"(")"), "", ""},
        {"no_token", reply(R"(,"expires":"2027-01-13T12:00:00Z")"), "", ""},
        {"upper_case",
         reply(R"(,"token":")" + token.toUpper() + R"(","expires":"2027-01-13T12:00:00Z")"), "",
         ""},
        {"short", reply(R"(,"token":")" + token.left(63) + R"(","expires":"2027-01-13T12:00:00Z")"),
         "", ""},
        {"long", reply(R"(,"token":")" + token + R"(a","expires":"2027-01-13T12:00:00Z")"), "", ""},
        {"not_hex",
         reply(R"(,"token":")" + token.left(63) + R"(g","expires":"2027-01-13T12:00:00Z")"), "",
         ""},
        {"newline_after",
         reply(R"(,"token":")" + token + R"(\n","expires":"2027-01-13T12:00:00Z")"), "", ""},
        {"token_not_text", reply(R"(,"token":12,"expires":"2027-01-13T12:00:00Z")"), "", ""},
        {"local_time", reply(R"(,"token":")" + token + R"(","expires":"2027-01-13T12:00:00")"), "",
         ""},
        {"other_zone",
         reply(R"(,"token":")" + token + R"(","expires":"2027-01-13T12:00:00+08:00")"), "", ""},
        {"not_a_time", reply(R"(,"token":")" + token + R"(","expires":"next year")"), "", ""},
        {"expiry_not_text", reply(R"(,"token":")" + token + R"(","expires":1799841600)"), "", ""},
    };
    // A token is taken only when both fields are present and valid. The token must be exactly 64
    // lowercase hex characters. The expiry must be UTC text, written with Z or +00:00, fractions
    // allowed. Any flaw drops the token, yet the sign-in match itself still succeeds.
    for (const auto& row : rows) {
        EXPECT_TRUE(AccountRequests::loginReplyMatches(row.body, kAccount, kDigest))
            << row.name << ": the sign-in succeeds all the same";
        const std::optional<SessionToken> read = AccountRequests::loginReplyToken(row.body);
        if (row.token.isEmpty()) {
            EXPECT_FALSE(read) << row.name;
            continue;
        }
        ASSERT_TRUE(read) << row.name;
        EXPECT_EQ(read->token, QString::fromLatin1(row.token)) << row.name;
        // Expiries are compared as parsed times, so the +00:00 form equals the Z form.
        EXPECT_EQ(read->expires,
                  QDateTime::fromString(QString::fromLatin1(row.expires), Qt::ISODate))
            << row.name;
    }
}

TEST(AccountRequestsTest, RefusalsShowTheServicesWordsOrAPlainOne)
{
    const struct {
        const char* name;
        int status;
        QByteArray body;
        const char* shown;
    } rows[] = {
        {"slowed_with_words", 429, QStringLiteral("登录失败次数过多，请4秒后再试").toUtf8(),
         "登录失败次数过多，请4秒后再试"},
        {"slowed_without_words", 429, QByteArray(), "登录失败次数过多，请稍后再试"},
        {"slowed_with_bytes_that_are_not_text", 429, QByteArray("\xff\xfe"),
         "登录失败次数过多，请稍后再试"},
        {"busy", 503, QByteArray(), "服务器繁忙，请稍后再试"},
        {"ordinary_answer", 200, QByteArray("[]"), ""},
        {"not_found", 404, QByteArray("not found"), ""},
    };
    // 429 gives the service's body when it is UTF-8 text and a fixed message otherwise. 503 with
    // an empty body gives a fixed message. The other statuses give empty text, meaning no refusal.
    for (const auto& row : rows)
        EXPECT_EQ(AccountRequests::loginRefusal(row.status, row.body), QString::fromUtf8(row.shown))
            << row.name;
}

} // namespace
