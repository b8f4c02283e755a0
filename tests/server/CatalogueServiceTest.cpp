#include "server/CatalogueService.h"
#include "server/PublishedCatalogue.h"
#include "tests/support/RawConnection.h"
#include "tests/support/ServerProcess.h"
#include "tools/ZipWriter.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUrl>

#include <atomic>
#include <string_view>
#include <thread>

#include <unistd.h>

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
        // Outside the data folder, and this test's own: a name in the shared
        // temporary folder can be another test process's at the same time.
        m_archive = m_scratch.filePath(QStringLiteral("archive.zip"));
        ZipWriter zip(m_archive);
        ASSERT_TRUE(zip.addData(QStringLiteral("MedicalDB.db"), QByteArray(5000, 'x')));
        ASSERT_TRUE(zip.close());
    }

    // Publishes bytes as the subject "zy_zyys"; the archive's file name.
    void publishBytes(const QByteArray& bytes, const QString& dataFolder)
    {
        QFile file(m_archive);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        ASSERT_EQ(PublishedCatalogue(dataFolder)
                      .publish(m_archive, {QStringLiteral("中医"), QStringLiteral("全国"),
                                           QString(), QStringLiteral("s"), QStringLiteral("zy"),
                                           QStringLiteral("zyys"), QStringLiteral("1")}),
                  QString());
    }

    static QByteArray randomBytes(qsizetype size)
    {
        QByteArray bytes(size, Qt::Uninitialized);
        for (char& byte : bytes)
            byte = char(QRandomGenerator::global()->bounded(256));
        return bytes;
    }

    ServerProcess m_server;
    std::unique_ptr<httplib::Client> m_client;
    QTemporaryDir m_scratch;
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

TEST_F(CatalogueServiceTest, RangesAreClampedAndValidated)
{
    const QByteArray bytes = randomBytes(35900);
    publishBytes(bytes, m_server.dataFolder());
    const char* path = "/banks/zy_zyys.zip";

    auto clamped = m_client->Get(path, httplib::Headers{{"Range", "bytes=35000-99999"}});
    ASSERT_TRUE(clamped);
    EXPECT_EQ(clamped->status, 206);
    EXPECT_EQ(clamped->get_header_value("Content-Length"), "900");
    EXPECT_EQ(clamped->get_header_value("Content-Range"), "bytes 35000-35899/35900");
    EXPECT_EQ(QByteArray::fromStdString(clamped->body), bytes.mid(35000));
    auto next = m_client->Get("/mobi/verProgram.php");
    EXPECT_TRUE(next && next->status == 200) << "the connection outlives a clamped range";

    auto several = m_client->Get(path, httplib::Headers{{"Range", "bytes=0-10,20-30"}});
    ASSERT_TRUE(several);
    EXPECT_EQ(several->status, 200);
    EXPECT_EQ(QByteArray::fromStdString(several->body), bytes);

    auto unsatisfiable = m_client->Get(path, httplib::Headers{{"Range", "bytes=40000-"}});
    ASSERT_TRUE(unsatisfiable);
    EXPECT_EQ(unsatisfiable->status, 416);
    EXPECT_EQ(unsatisfiable->get_header_value_count("Content-Range"), 1u);
    EXPECT_EQ(unsatisfiable->get_header_value("Content-Range"), "bytes */35900");

    const std::string tag = clamped->get_header_value("ETag");
    const std::string date = clamped->get_header_value("Last-Modified");
    EXPECT_FALSE(tag.empty());
    EXPECT_FALSE(date.empty());
    auto resumed =
        m_client->Get(path, httplib::Headers{{"Range", "bytes=100-"}, {"If-Range", tag}});
    ASSERT_TRUE(resumed);
    EXPECT_EQ(resumed->status, 206);

    // Republished: the client's part belongs to the old archive.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const QByteArray newer = randomBytes(35900);
    publishBytes(newer, m_server.dataFolder());
    for (const std::string& validator : {tag, date}) {
        auto restarted =
            m_client->Get(path, httplib::Headers{{"Range", "bytes=100-"}, {"If-Range", validator}});
        ASSERT_TRUE(restarted);
        EXPECT_EQ(restarted->status, 200) << validator;
        EXPECT_EQ(QByteArray::fromStdString(restarted->body), newer) << validator;
        EXPECT_NE(restarted->get_header_value("ETag"), tag);
    }
}

TEST_F(CatalogueServiceTest, LinksOutOfTheBanksFolderAreNotFollowed)
{
    publishBytes(randomBytes(1000), m_server.dataFolder());
    const QString banks = QDir(m_server.dataFolder()).filePath(QStringLiteral("banks"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/etc/passwd"), banks + QStringLiteral("/passwd.zip")));
    ASSERT_TRUE(QFile::link(QDir(m_server.dataFolder()).filePath(QStringLiteral("catalogue.json")),
                            banks + QStringLiteral("/catalogue.zip")));
    ASSERT_TRUE(
        QFile::link(banks + QStringLiteral("/zy_zyys.zip"), banks + QStringLiteral("/alias.zip")));
    // No link is followed, not even one to an archive of the folder: what a
    // link names can change between any check and the open.
    for (const char* path : {"/banks/passwd.zip", "/banks/catalogue.zip", "/banks/alias.zip"}) {
        auto refused = m_client->Get(path);
        ASSERT_TRUE(refused) << path;
        EXPECT_EQ(refused->status, 404) << path;
    }
    auto archive = m_client->Get("/banks/zy_zyys.zip");
    ASSERT_TRUE(archive);
    EXPECT_EQ(archive->status, 200);
}

// A link swapped in and out beside the check never serves what it points at.
TEST(CatalogueServiceLinkTest, ALinkSwappedInDuringOpeningIsNeverFollowed)
{
    QTemporaryDir data;
    const QDir banks(data.filePath(QStringLiteral("banks")));
    ASSERT_TRUE(QDir().mkpath(banks.path()));
    const QString secret = data.filePath(QStringLiteral("accounts.db"));
    {
        QFile file(secret);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("SECRET");
    }
    const QString archive = banks.filePath(QStringLiteral("zy_zyys.zip"));
    const QString plain = banks.filePath(QStringLiteral("plain.zip"));
    const QString link = banks.filePath(QStringLiteral("link.zip"));
    {
        QFile file(plain);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("ARCHIVE");
    }
    ASSERT_TRUE(QFile::link(secret, link));
    // The archive's name alternates between a real archive and a link to
    // the accounts, each put in place by an atomic rename.
    std::atomic<bool> done{false};
    std::thread swapper([&] {
        const QByteArray target = QFile::encodeName(archive);
        const QByteArray plainCopy = QFile::encodeName(banks.filePath(QStringLiteral("p.tmp")));
        const QByteArray linkCopy = QFile::encodeName(banks.filePath(QStringLiteral("l.tmp")));
        while (!done) {
            ::link(QFile::encodeName(plain).constData(), plainCopy.constData());
            ::rename(plainCopy.constData(), target.constData());
            ::symlink(QFile::encodeName(secret).constData(), linkCopy.constData());
            ::rename(linkCopy.constData(), target.constData());
        }
    });
    const CatalogueService service(data.path(), {});
    ServiceRequest request;
    request.path = "/banks/zy_zyys.zip";
    int served = 0;
    int leaked = 0;
    for (int i = 0; i < 20000; ++i) {
        const ServiceReply reply = service.archive(request);
        if (!reply.file)
            continue;
        char bytes[16] = {};
        const ssize_t read = ::pread(reply.file->file->descriptor(), bytes, sizeof bytes, 0);
        ++served;
        leaked += read > 0 && std::string_view(bytes, std::size_t(read)) == "SECRET";
    }
    done = true;
    swapper.join();
    EXPECT_EQ(leaked, 0) << "of " << served << " archives served";
    EXPECT_GT(served, 0);
    request.path = "/banks/link.zip";
    EXPECT_EQ(service.archive(request).status, 404u);
}

// The transfer began on one archive; a publication meanwhile must not mix
// the new file into it.
TEST(CatalogueServiceRepublishTest, ADownloadUnderWayKeepsTheFileItStartedOn)
{
    ServerProcess server({QStringLiteral("--bytes-per-second"), QStringLiteral("400000")});
    ASSERT_TRUE(server.isRunning());
    QTemporaryDir work;
    const auto publish = [&](const QByteArray& bytes) {
        const QString source = work.filePath(QStringLiteral("archive.zip"));
        QFile file(source);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        EXPECT_EQ(PublishedCatalogue(server.dataFolder())
                      .publish(source, {QStringLiteral("中医"), QStringLiteral("全国"), QString(),
                                        QStringLiteral("s"), QStringLiteral("zy"),
                                        QStringLiteral("zyys"), QStringLiteral("1")}),
                  QString());
    };
    const QByteArray older(200000, 'o');
    publish(older);
    const QUrl url(server.url());
    httplib::Client client(url.host().toStdString(), url.port());
    QByteArray received;
    bool republished = false;
    auto result = client.Get("/banks/zy_zyys.zip", [&](const char* data, size_t length) {
        received.append(data, qsizetype(length));
        if (!republished) {
            publish(QByteArray(200000, 'n'));
            republished = true;
        }
        return true;
    });
    ASSERT_TRUE(result);
    EXPECT_TRUE(republished);
    EXPECT_EQ(received.size(), older.size());
    EXPECT_EQ(received.count('n'), 0) << "bytes of the newer archive were spliced in";
}

TEST(CatalogueServicePublishTest, ParallelPublicationsAreAllListed)
{
    QTemporaryDir data;
    QTemporaryDir work;
    const QString source = work.filePath(QStringLiteral("archive.zip"));
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(100000, 'z'));
    file.close();
    std::vector<std::thread> publishers;
    std::atomic<int> failures{0};
    for (int i = 0; i < 20; ++i) {
        publishers.emplace_back([&, i] {
            const QString error =
                PublishedCatalogue(data.path())
                    .publish(source, {QStringLiteral("中医"), QStringLiteral("全国"), QString(),
                                      QStringLiteral("科目%1").arg(i), QStringLiteral("zy"),
                                      QStringLiteral("s%1").arg(i), QStringLiteral("1")});
            failures += !error.isEmpty();
        });
    }
    for (std::thread& publisher : publishers)
        publisher.join();
    EXPECT_EQ(failures, 0);
    const QJsonArray subjects =
        PublishedCatalogue(data.path())
            .document(QStringLiteral(
                "http://x"))[0][QStringLiteral("address")][0][QStringLiteral("subject")]
            .toArray();
    EXPECT_EQ(subjects.size(), 20);
    EXPECT_EQ(QDir(data.filePath(QStringLiteral("banks"))).entryList(QDir::Files).size(), 20);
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

TEST_F(CatalogueServiceTest, HeadOnAnArchiveAnswersAsGetWithoutTheBody)
{
    publishBytes(randomBytes(3000), m_server.dataFolder());
    auto whole = m_client->Get("/banks/zy_zyys.zip");
    auto head = m_client->Head("/banks/zy_zyys.zip");
    ASSERT_TRUE(whole && head);
    EXPECT_EQ(head->status, 200);
    EXPECT_EQ(head->get_header_value("Content-Length"), "3000");
    EXPECT_EQ(head->get_header_value("ETag"), whole->get_header_value("ETag"));
    EXPECT_EQ(head->get_header_value("Accept-Ranges"), "bytes");
    EXPECT_TRUE(head->body.empty());
    auto missing = m_client->Head("/banks/none.zip");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
}

TEST(PublishedCatalogueVersionTest, OnlyDigitsAndDotsArePublished)
{
    QTemporaryDir data;
    const QString archive = data.filePath(QStringLiteral("a.zip"));
    {
        ZipWriter zip(archive);
        ASSERT_TRUE(zip.addData(QStringLiteral("MedicalDB.db"), "db"));
        ASSERT_TRUE(zip.close());
    }
    const struct {
        const char* version;
        bool published;
    } rows[] = {
        {"1", true},
        {"2.10.3", true},
        {"12345678901234567890", true},
        {"123456789012345678901", false},
        {"NaN", false},
        {"1\n", false},
        {"1.", false},
        {".1", false},
        {"1..2", false},
        {"-1", false},
        {"1.0-beta", false},
        {"", false},
    };
    for (const auto& row : rows) {
        PublishedCatalogue::Subject subject{QStringLiteral("中医"),
                                            QStringLiteral("全国"),
                                            QString(),
                                            QStringLiteral("s"),
                                            QStringLiteral("zy"),
                                            QStringLiteral("zyys"),
                                            QString::fromLatin1(row.version)};
        const QString error = PublishedCatalogue(data.path()).publish(archive, subject);
        EXPECT_EQ(error.isEmpty(), row.published) << row.version << ": " << error.toStdString();
    }
    const QString tenThousandDigits(10000, u'9');
    PublishedCatalogue::Subject huge{
        QStringLiteral("中医"), QStringLiteral("全国"), QString(),        QStringLiteral("s"),
        QStringLiteral("zy"),   QStringLiteral("zyys"), tenThousandDigits};
    EXPECT_FALSE(PublishedCatalogue(data.path()).publish(archive, huge).isEmpty());
}

TEST_F(CatalogueServiceTest, AnOddVersionFileIsNotOffered)
{
    QFile version(QDir(m_server.dataFolder()).filePath(QStringLiteral("version.json")));
    ASSERT_TRUE(version.open(QIODevice::WriteOnly));
    version.write(R"({"version": "NaN", "downloadURL": "http://example/odd"})");
    version.close();
    auto answer = m_client->Get("/mobi/verProgram.php?type=iphone");
    ASSERT_TRUE(answer);
    const QJsonObject reply =
        QJsonDocument::fromJson(QByteArray::fromStdString(answer->body)).object();
    EXPECT_NE(reply[QStringLiteral("version")].toString(), u"NaN");
    EXPECT_FALSE(reply.contains(QStringLiteral("downloadURL")));
}

} // namespace
