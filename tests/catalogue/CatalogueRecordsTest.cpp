#include "catalogue/CatalogueRecords.h"
#include "platform/core/VersionText.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringEncoder>

#include <gtest/gtest.h>

namespace {

AllDto parse(const char* json)
{
    AllDto all;
    all.encodeWith(QJsonDocument::fromJson(json).array());
    return all;
}

TEST(CatalogueRecordsTest, ReadsProfessionsRegionsAndSubjectsInOrder)
{
    const AllDto all = parse(R"([
        {"name": "中医", "imgType": "zhongyi", "extra": 1, "address": [
            {"DQname": "全国", "subject": [
                {"Subname": "中医执业医师", "ver": 3, "dir1": "zy", "dir2": "zyys",
                 "downlink": "http://h/banks/zy_zyys.zip", "kejian": "k", "unknown": [1]},
                {"Subname": "中医助理医师", "ver": "1.2", "dir1": "zy", "dir2": "zyzl"}]},
            "not an object",
            {"DQname": "北京"}]},
        {"name": "西医"}
    ])");
    ASSERT_EQ(all.subject.size(), 2);
    const Doctor& tcm = *all.subject[0];
    EXPECT_EQ(tcm.doctoeName, QStringLiteral("中医"));
    EXPECT_EQ(tcm.imgType, u"zhongyi");
    ASSERT_EQ(tcm.addressArray.size(), 2) << "a non-object region is skipped";
    EXPECT_EQ(tcm.addressArray[0]->DQname, QStringLiteral("全国"));
    ASSERT_EQ(tcm.addressArray[0]->keMuArray.size(), 2);
    const KeMuDTO& first = *tcm.addressArray[0]->keMuArray[0];
    EXPECT_EQ(first.subname, QStringLiteral("中医执业医师"));
    EXPECT_EQ(first.ver, u"3") << "numbers are read as text";
    EXPECT_EQ(first.folderName(), u"zy_zyys");
    EXPECT_EQ(first.downlink, u"http://h/banks/zy_zyys.zip");
    EXPECT_TRUE(first.imgType.isNull()) << "subjects carry no icon of their own";
    const KeMuDTO& second = *tcm.addressArray[0]->keMuArray[1];
    EXPECT_EQ(second.ver, u"1.2");
    EXPECT_TRUE(second.downlink.isNull());
    EXPECT_TRUE(tcm.addressArray[1]->keMuArray.isEmpty());

    const Doctor& western = *all.subject[1];
    EXPECT_TRUE(western.addressArray.isEmpty()) << "no \"address\": no regions, still listed";
    EXPECT_TRUE(western.imgType.isNull());
}

TEST(CatalogueRecordsTest, AnArchiveDigestIsKeptOnlyWhenWellFormed)
{
    const QString digest(64, u'a');
    const struct {
        const char* name;
        QJsonValue value;
        QString kept;
    } rows[] = {
        {"lower_case", digest, digest},
        {"upper_case_is_lowered", QString(64, u'A'), digest},
        {"too_short", QString(63, u'a'), QString()},
        {"not_hex", QString(64, u'g'), QString()},
        {"ends_in_newline", digest + u'\n', QString()},
        {"a_number", 12345, QString()},
        {"absent", QJsonValue(QJsonValue::Undefined), QString()},
    };
    for (const auto& row : rows) {
        QJsonObject node{{QStringLiteral("Subname"), QStringLiteral("s")}};
        if (!row.value.isUndefined())
            node.insert(QStringLiteral("sha256"), row.value);
        KeMuDTO subject;
        subject.encodeWith(node);
        EXPECT_EQ(subject.sha256, row.kept) << row.name;
    }
}

TEST(CatalogueRecordsTest, DocumentsThatAreNotAProfessionList)
{
    for (const char* json :
         {"[]", "{\"name\": \"x\"}", "<html>error</html>", "", "[1, \"a\", null]"})
        EXPECT_TRUE(parse(json).subject.isEmpty()) << json;
}

TEST(CatalogueRecordsTest, ReplyTextFollowsTheDeclaredCharacterSet)
{
    const QString chinese = QStringLiteral("中医执业医师");
    EXPECT_EQ(replyText(chinese.toUtf8(), QStringLiteral("application/json")), chinese)
        << "no charset: UTF-8";
    EXPECT_EQ(replyText(chinese.toUtf8(), QStringLiteral("text/plain; charset=utf-8")), chinese);
    EXPECT_EQ(replyText(chinese.toUtf8(), QStringLiteral("text/plain; charset=\"no-such-set\"")),
              chinese);
    QStringEncoder latin1(QStringEncoder::Latin1);
    const QByteArray bytes = latin1.encode(QStringLiteral("café"));
    EXPECT_EQ(replyText(bytes, QStringLiteral("text/html; charset=ISO-8859-1")),
              QStringLiteral("café"));
}

} // namespace

#include "catalogue/HttpManage.h"
#include "catalogue/SubjectChooser.h"

namespace {

TEST(DownloadLinkTest, InstallPrefixesAndSchemes)
{
    EXPECT_EQ(
        HttpManage::downloadUrl(QStringLiteral("http://h/install_a/install_b.zip")).toString(),
        u"http://h/installnew_a/installnew_b.zip");
    EXPECT_EQ(HttpManage::downloadUrl(QStringLiteral("https://h/banks/zy.zip")).toString(),
              u"https://h/banks/zy.zip");
    EXPECT_EQ(HttpManage::downloadUrl(QStringLiteral("http://h/题库 1.zip")).toEncoded(),
              "http://h/%E9%A2%98%E5%BA%93%201.zip");
    for (const char* refused :
         {"file:///etc/passwd", "ftp://h/a.zip", "javascript:alert(1)", "/banks/a.zip", ""})
        EXPECT_TRUE(HttpManage::downloadUrl(QString::fromLatin1(refused)).isEmpty()) << refused;
}

TEST(DownloadLinkTest, FolderNamesNameOneFolder)
{
    for (const char* safe : {"zy_zyys", "a.b_c"})
        EXPECT_TRUE(SubjectChooser::isSafeFolderName(QString::fromLatin1(safe))) << safe;
    for (const char* unsafe : {"", ".", "..", "../x_y", "a/b_c", "a\\b_c"})
        EXPECT_FALSE(SubjectChooser::isSafeFolderName(QString::fromLatin1(unsafe))) << unsafe;
}

// The versions the catalogue and the update check name, as the app compares
// them: number by number, and nothing odd is ever taken for newer.
TEST(VersionTextTest, ComparedNumberByNumberAndOddTextIsNeverNewer)
{
    const struct {
        const char* a;
        const char* b;
        bool newer;
    } rows[] = {
        {"2", "1", true},
        {"1.10", "1.9", true},
        {"1.9", "1.10", false},
        {"1.0", "1", false},
        {"1.0.1", "1", true},
        {"010", "9", true},
        {"99999999999999999999", "99999999999999999998", true},
        {"1", "1", false},
        {"NaN", "1", false},
        {"1\n", "1", false},
        {"2 ", "1", false},
        {"2.", "1", false},
        {"-2", "1", false},
        {"2", "", false},
        {"2", "garbage", false},
        {"999999999999999999999", "1", false}, // 21 characters
    };
    for (const auto& row : rows)
        EXPECT_EQ(VersionText::isNewer(QString::fromLatin1(row.a), QString::fromLatin1(row.b)),
                  row.newer)
            << row.a << " against " << row.b;
    EXPECT_FALSE(VersionText::isValid(QString(10000, u'9'))) << "ten thousand digits";
    EXPECT_FALSE(VersionText::isNewer(QString(10000, u'9'), QStringLiteral("1")));
}

} // namespace
