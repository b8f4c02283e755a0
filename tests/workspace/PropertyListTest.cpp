/*
 * Tests PropertyList, which writes a QVariantMap tree as property-list text and parses such text
 * back into an optional map. The cases cover exact round trips, ASCII-only output, hand-written
 * files with comments and escapes, empty documents and data values. They also cover malformed
 * input, which must yield no map, and nesting deep enough to exhaust a recursive parser.
 */
#include "workspace/PropertyList.h"

#include <gtest/gtest.h>

namespace {

// The tree gathers the awkward cases together: quotes, spaces and an ampersand in a URL, a
// backslash, newline, tab and carriage return, an empty string, an emoji outside the Basic
// Multilingual Plane, a list, and maps nested three deep.
QVariantMap sampleTree()
{
    QVariantMap studyEntry{{QStringLiteral("record"), QStringLiteral("5")},
                           {QStringLiteral("name"), QStringLiteral("第一章 阴阳")}};
    QVariantMap bank{
        {QStringLiteral("DBname"), QStringLiteral("中医执业医师")},
        {QStringLiteral("dbversion"), QStringLiteral("1.2")},
        {QStringLiteral("catrgory"), QVariantMap{{QStringLiteral("12"), studyEntry}}},
        {QStringLiteral("type_set"), QVariantMap{{QStringLiteral("1"), QStringLiteral("20")}}}};
    return {{QStringLiteral("currentdbpath"), QStringLiteral("zy_zyys")},
            {QStringLiteral("downpath"), QStringLiteral("http://127.0.0.1:8080/a b?x=1&y=\"2\"")},
            {QStringLiteral("jsonString"), QStringLiteral("[{\"k\":\"v\\\\n\"}]\n\ttab\r")},
            {QStringLiteral("empty"), QStringLiteral("")},
            {QStringLiteral("emoji"), QStringLiteral("笑😀")},
            {QStringLiteral("list"), QVariantList{QStringLiteral("a"), QStringLiteral("二")}},
            {QStringLiteral("db"), QVariantMap{{QStringLiteral("zy_zyys"), bank}}}};
}

TEST(PropertyListTest, WrittenTreeReadsBackIdentically)
{
    const QVariantMap tree = sampleTree();
    const QByteArray text = PropertyList::serialize(tree);
    const std::optional<QVariantMap> back = PropertyList::parseDictionary(text);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, tree);
    // Serializing the parsed tree again must give the same bytes, so the output is stable.
    EXPECT_EQ(PropertyList::serialize(*back), text);
}

TEST(PropertyListTest, WritesNonAsciiAsUnicodeEscapes)
{
    const QByteArray text = PropertyList::serialize({{QStringLiteral("k"), QStringLiteral("中")}});
    // 中 is U+4E2D, written as a \U escape with lower-case hex digits.
    EXPECT_TRUE(text.contains("\\U4e2d")) << text.constData();
    // Every byte below 0x80 means no raw UTF-8 is left in the output.
    for (char c : text)
        EXPECT_LT(static_cast<unsigned char>(c), 0x80);
}

TEST(PropertyListTest, ReadsAHandWrittenFile)
{
    const QByteArray text = R"(// settings written by hand
        {
          currentdbpath = zy_zyys ;   /* bare string */
          "downpath"="http://host/install_1.zip";
          db = { zy_zyys = { DBname = "\U4e2d\U533b\U6267\U4e1a"; "dbversion" = 2.0;
                             catrgory = { 7 = { record = "3"; name = "\u7b2c\u4e00\u7ae0"; }; }; }; };
          quote = "say \"hi\"\\n";
          octal = "\101\102";
          list = ( a, "b", );
        })";
    const std::optional<QVariantMap> map = PropertyList::parseDictionary(text);
    ASSERT_TRUE(map.has_value());
    EXPECT_EQ(map->value(QStringLiteral("currentdbpath")), QStringLiteral("zy_zyys"));
    EXPECT_EQ(map->value(QStringLiteral("downpath")), QStringLiteral("http://host/install_1.zip"));
    const QVariantMap bank =
        map->value(QStringLiteral("db")).toMap().value(QStringLiteral("zy_zyys")).toMap();
    EXPECT_EQ(bank.value(QStringLiteral("DBname")), QStringLiteral("中医执业"));
    // A bare 2.0 is read as the string "2.0", not as a number.
    EXPECT_EQ(bank.value(QStringLiteral("dbversion")), QStringLiteral("2.0"));
    const QVariantMap entry =
        bank.value(QStringLiteral("catrgory")).toMap().value(QStringLiteral("7")).toMap();
    EXPECT_EQ(entry.value(QStringLiteral("record")), QStringLiteral("3"));
    EXPECT_EQ(entry.value(QStringLiteral("name")), QStringLiteral("第一章"));
    // In the file, \\n is an escaped backslash followed by n, so the value keeps a backslash and a
    // letter rather than a newline.
    EXPECT_EQ(map->value(QStringLiteral("quote")), QStringLiteral("say \"hi\"\\n"));
    // Octal 101 is 65, which is 'A', and octal 102 is 66, which is 'B'.
    EXPECT_EQ(map->value(QStringLiteral("octal")), QStringLiteral("AB"));
    EXPECT_EQ(map->value(QStringLiteral("list")),
              (QVariantList{QStringLiteral("a"), QStringLiteral("b")}));
}

TEST(PropertyListTest, EmptyDocumentsAreEmptyDictionaries)
{
    // Whitespace alone, a comment alone and a document with no text at all count as an empty
    // dictionary.
    for (const char* text : {"", "   \n\t", "/* nothing */", "{}", "{ }"}) {
        const std::optional<QVariantMap> map = PropertyList::parseDictionary(text);
        ASSERT_TRUE(map.has_value()) << text;
        EXPECT_TRUE(map->isEmpty()) << text;
    }
}

TEST(PropertyListTest, ReadsDataAndALastEntryWithoutItsSemicolon)
{
    const std::optional<QVariantMap> read =
        PropertyList::parseDictionary("{ a = b; d = <0fbd 77>; n = { x = y } }");
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->value(QStringLiteral("d")).toByteArray(), QByteArray::fromHex("0fbd77"));
    EXPECT_EQ(read->value(QStringLiteral("n")).toMap().value(QStringLiteral("x")).toString(), u"y");
    // Parsing the serialized map again must yield the same map, data value included.
    EXPECT_EQ(PropertyList::parseDictionary(PropertyList::serialize(*read)), read)
        << "data round-trips";
    EXPECT_EQ(
        PropertyList::parseDictionary("{ e = <>; }")->value(QStringLiteral("e")).toByteArray(),
        QByteArray());
}

TEST(PropertyListTest, RejectsMalformedDocuments)
{
    // Each text breaks one rule: an unclosed dictionary, a missing equals sign, unclosed,
    // odd-length or non-hex data, a top level that is not a dictionary, trailing text, an
    // unterminated string, a missing key, list items without a comma, a \U without digits, and an
    // empty entry between semicolons.
    for (const char* text :
         {"{ a = b", "{ a b; }", "{ a = <0f", "{ a = <0fb>; }", "{ a = <zz>; }",
          "\"just a string\"", "{ a = b; } extra", "{ a = \"unterminated; }", "( a, b )",
          "{ = b; }", "{ a = (b c); }", "{ a = \"\\U\"; }", "{ a = b;; }"}) {
        EXPECT_FALSE(PropertyList::parseDictionary(text).has_value()) << text;
    }
}

TEST(PropertyListTest, DeepNestingIsRefusedNotACrash)
{
    QByteArray text;
    // These are 100000 unclosed openings, and parsing must return no map rather than recurse until
    // the stack runs out.
    for (int i = 0; i < 100000; ++i)
        text += "{a=";
    EXPECT_FALSE(PropertyList::parseDictionary(text).has_value());
}

} // namespace
