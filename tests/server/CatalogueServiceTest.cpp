#include "server/PublishedCatalogue.h"
#include "tests/support/ServerProcess.h"
#include "tools/ZipWriter.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <httplib.h>

#include <gtest/gtest.h>

namespace {

class CatalogueServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_server.isRunning());
        const QUrl url(m_server.url());
        m_client = std::make_unique<httplib::Client>(url.host().toStdString(), url.port());
        m_archive = QDir(m_server.dataFolder())
                        .filePath(QStringLiteral("../archive-%1.zip").arg(qintptr(this)));
        ZipWriter zip(m_archive);
        ASSERT_TRUE(zip.addData(QStringLiteral("MedicalDB.db"), QByteArray(5000, 'x')));
        ASSERT_TRUE(zip.close());
    }
    void TearDown() override { QFile::remove(m_archive); }

    ServerProcess m_server;
    std::unique_ptr<httplib::Client> m_client;
    QString m_archive;
};

TEST_F(CatalogueServiceTest, PublishedSubjectsAppearAtOnceWithLinksOnTheServicesOwnAddress)
{
    auto empty = m_client->Get("/mobi/verData.php?type=iphone");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->body, "[]");
    EXPECT_EQ(empty->get_header_value("Content-Type"), "application/json; charset=utf-8");

    PublishedCatalogue catalogue(m_server.dataFolder());
    ASSERT_EQ(catalogue.publish(m_archive, {QStringLiteral("中医"), QStringLiteral("全国"),
                                            QStringLiteral("zhongyi"),
                                            QStringLiteral("中医执业医师"), QStringLiteral("zy"),
                                            QStringLiteral("zyys"), QStringLiteral("1")}),
              QString());
    ASSERT_EQ(
        catalogue.publish(m_archive, {QStringLiteral("中医"), QStringLiteral("全国"), QString(),
                                      QStringLiteral("中医执业医师（新）"), QStringLiteral("zy"),
                                      QStringLiteral("zyys"), QStringLiteral("2")}),
        QString());
    httplib::Headers headers{{"Host", "bank.example:8080"}};
    auto document = m_client->Get("/mobi/verData.php?type=iphone", headers);
    ASSERT_TRUE(document);
    const QJsonArray professions =
        QJsonDocument::fromJson(QByteArray::fromStdString(document->body)).array();
    ASSERT_EQ(professions.size(), 1);
    EXPECT_EQ(professions[0][QStringLiteral("imgType")].toString(), u"zhongyi");
    const QJsonArray subjects =
        professions[0][QStringLiteral("address")][0][QStringLiteral("subject")].toArray();
    ASSERT_EQ(subjects.size(), 1)
        << "a folder name is published once; the newer replaces the older";
    EXPECT_EQ(subjects[0][QStringLiteral("ver")].toString(), u"2");
    EXPECT_EQ(subjects[0][QStringLiteral("downlink")].toString(),
              m_server.url() + QStringLiteral("/banks/zy_zyys.zip"))
        << "a forged Host header never rewrites the links";
    QFile archive(m_archive);
    ASSERT_TRUE(archive.open(QIODevice::ReadOnly));
    const QByteArray bytes = archive.readAll();
    EXPECT_EQ(subjects[0][QStringLiteral("size")].toInteger(), bytes.size());
    EXPECT_EQ(
        subjects[0][QStringLiteral("sha256")].toString(),
        QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()));
    EXPECT_FALSE(subjects[0].toObject().contains(QStringLiteral("file")));
}

TEST_F(CatalogueServiceTest, ArchivesWithRangesAndNothingOutsideTheFolder)
{
    ASSERT_EQ(PublishedCatalogue(m_server.dataFolder())
                  .publish(m_archive, {QStringLiteral("中医"), QStringLiteral("全国"), QString(),
                                       QStringLiteral("s"), QStringLiteral("zy"),
                                       QStringLiteral("zyys"), QStringLiteral("1")}),
              QString());
    QFile original(m_archive);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray bytes = original.readAll();

    auto whole = m_client->Get("/banks/zy_zyys.zip");
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->status, 200);
    EXPECT_EQ(QByteArray::fromStdString(whole->body), bytes);

    auto tail = m_client->Get("/banks/zy_zyys.zip", httplib::Headers{{"Range", "bytes=100-"}});
    ASSERT_TRUE(tail);
    EXPECT_EQ(tail->status, 206);
    EXPECT_EQ(QByteArray::fromStdString(tail->body), bytes.mid(100));

    auto pastTheEnd =
        m_client->Get("/banks/zy_zyys.zip", httplib::Headers{{"Range", "bytes=999999-"}});
    ASSERT_TRUE(pastTheEnd);
    EXPECT_EQ(pastTheEnd->status, 416);
    EXPECT_EQ(pastTheEnd->get_header_value("Content-Range"),
              "bytes */" + std::to_string(bytes.size()));

    for (const char* path :
         {"/banks/..%2Fcatalogue.json", "/banks/../catalogue.json", "/banks/%2e%2e",
          "/banks/catalogue.json", "/catalogue.json", "/banks/", "/accounts.db"}) {
        auto refused = m_client->Get(path);
        ASSERT_TRUE(refused) << path;
        EXPECT_EQ(refused->status, 404) << path;
    }
    EXPECT_NE(PublishedCatalogue(m_server.dataFolder())
                  .publish(m_archive, {QStringLiteral("p"), QStringLiteral("r"), QString(),
                                       QStringLiteral("s"), QStringLiteral(".."),
                                       QStringLiteral("x/y"), QStringLiteral("1")}),
              QString())
        << "folder names that are paths are refused";
}

TEST_F(CatalogueServiceTest, VersionAnswer)
{
    auto own = m_client->Get("/mobi/verProgram.php?type=iphone");
    ASSERT_TRUE(own);
    EXPECT_TRUE(QJsonDocument::fromJson(QByteArray::fromStdString(own->body))
                    .object()
                    .contains(QStringLiteral("version")));
    QFile version(QDir(m_server.dataFolder()).filePath(QStringLiteral("version.json")));
    ASSERT_TRUE(version.open(QIODevice::WriteOnly));
    version.write(R"({"version": "9.0.0", "downloadURL": "http://example/orvane-9.0.0"})");
    version.close();
    auto offered = m_client->Get("/mobi/verProgram.php?type=iphone");
    ASSERT_TRUE(offered);
    EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(offered->body))
                  .object()[QStringLiteral("downloadURL")]
                  .toString(),
              u"http://example/orvane-9.0.0");
}

} // namespace
