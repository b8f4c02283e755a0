// The layout for more than one machine, on 127.0.0.1: a private PostgreSQL
// holding the accounts, two orvane-server instances sharing it and one data
// folder, and nginx in front with the repository's configuration, serving the
// archives itself and spreading the API over the instances.
#include "server/PublishedCatalogue.h"
#include "tests/support/NginxProcess.h"
#include "tests/support/PostgresProcess.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/ServiceUser.h"
#include "workspace/Digest.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUrl>

#include <httplib.h>

#include <gtest/gtest.h>

namespace {

httplib::Result get(const QString& base, const std::string& path,
                    const httplib::Headers& headers = {})
{
    const QUrl url(base);
    httplib::Client client(url.host().toStdString(), url.port());
    client.set_read_timeout(10, 0);
    return client.Get(path, headers);
}

TEST(DeploymentTest, TwoInstancesOnePostgresAndNginxInFront)
{
    if (!NginxProcess::isInstalled())
        GTEST_SKIP() << "nginx is not installed (Debian package nginx-light)";
    PostgresProcess& postgres = PostgresProcess::shared();
    if (!postgres.isRunning())
        GTEST_SKIP() << "no PostgreSQL here: " << postgres.problem().toStdString();
    const QString accounts = postgres.createDatabase(QStringLiteral("deployment"));
    ASSERT_FALSE(accounts.isEmpty());

    // One data folder for both instances, readable by nginx's user.
    QTemporaryDir shared;
    const QString data = shared.filePath(QStringLiteral("data"));
    QDir().mkpath(data + QStringLiteral("/banks"));
    for (const QString& folder : {shared.path(), data, data + QStringLiteral("/banks")})
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                          QFile::ReadOther | QFile::ExeOther);
    QByteArray archive(300000, Qt::Uninitialized);
    for (char& byte : archive)
        byte = char(QRandomGenerator::global()->bounded(256));
    const QString source = shared.filePath(QStringLiteral("source.zip"));
    QFile sourceFile(source);
    ASSERT_TRUE(sourceFile.open(QIODevice::WriteOnly));
    sourceFile.write(archive);
    sourceFile.close();
    ASSERT_EQ(PublishedCatalogue(data).publish(
                  source, {QStringLiteral("中医"), QStringLiteral("全国"), QString(),
                           QStringLiteral("中医执业医师"), QStringLiteral("zy"),
                           QStringLiteral("zyys"), QStringLiteral("1")}),
              QString());

    const int frontPort = freeLocalPort();
    const QString front = QStringLiteral("http://127.0.0.1:%1").arg(frontPort);
    const QStringList instanceArguments{
        QStringLiteral("--accounts"),      accounts,
        QStringLiteral("--public-url"),    front,
        QStringLiteral("--trusted-proxy"), QStringLiteral("127.0.0.1")};
    ServerProcess first(instanceArguments, data);
    ServerProcess second(instanceArguments, data);
    ASSERT_TRUE(first.isRunning() && second.isRunning());
    const auto hostAndPort = [](const QString& url) {
        const QUrl parsed(url);
        return QStringLiteral("%1:%2").arg(parsed.host()).arg(parsed.port());
    };
    NginxProcess nginx(frontPort, data, hostAndPort(first.url()), hostAndPort(second.url()));
    ASSERT_TRUE(nginx.isRunning()) << "nginx did not start with deploy/nginx/orvane.conf.in";

    // Registered through one instance, signed in through the other and through the front.
    const std::string digest = md5HexDigest(QStringLiteral("deploy-pw")).toStdString();
    auto registered =
        get(first.url(), "/mobile/register.php?command=register&account=shared_user&name=&phone=&"
                         "qq=&md5=" +
                             digest);
    ASSERT_TRUE(registered);
    EXPECT_EQ(registered->body, "true");
    const std::string signIn =
        "/mobile/register.php?command=login&account=shared_user&md5=" + digest;
    auto viaSecond = get(second.url(), signIn);
    ASSERT_TRUE(viaSecond);
    EXPECT_NE(viaSecond->body.find("shared_user"), std::string::npos) << viaSecond->body;
    std::string token;
    for (int i = 0; i < 4; ++i) {
        auto viaFront = get(front, signIn);
        ASSERT_TRUE(viaFront) << "sign-in " << i << " through nginx";
        EXPECT_NE(viaFront->body.find("shared_user"), std::string::npos) << viaFront->body;
        token = QJsonDocument::fromJson(QByteArray::fromStdString(viaFront->body))
                    .array()
                    .first()[QStringLiteral("token")]
                    .toString()
                    .toStdString();
    }

    // Progress through the front, larger than the API's other requests: any
    // instance takes the session and serves the same changes.
    QJsonArray changes;
    for (int i = 0; i < 400; ++i)
        changes.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("desk:%1").arg(i)},
                                   {QStringLiteral("device"), QStringLiteral("desk")},
                                   {QStringLiteral("counter"), i},
                                   {QStringLiteral("time"), qint64(1'700'000'000'000) + i},
                                   {QStringLiteral("kind"), QStringLiteral("note")},
                                   {QStringLiteral("key"), QString::number(i)},
                                   {QStringLiteral("value"), QString(200, u'笔')}});
    const std::string batch =
        QJsonDocument(QJsonObject{{QStringLiteral("subject"), QStringLiteral("zyys")},
                                  {QStringLiteral("changes"), changes}})
            .toJson(QJsonDocument::Compact)
            .toStdString();
    ASSERT_GT(batch.size(), 64u * 1024);
    const httplib::Headers bearer{{"Authorization", "Bearer " + token}};
    {
        httplib::Client client("127.0.0.1", frontPort);
        auto pushed = client.Post("/sync/v1/changes", bearer, batch, "application/json");
        ASSERT_TRUE(pushed);
        EXPECT_EQ(pushed->status, 200) << pushed->body;
    }
    for (const QString& base : {front, first.url(), second.url()}) {
        auto pulled = get(base, "/sync/v1/changes?subject=zyys&since=0&limit=5000", bearer);
        ASSERT_TRUE(pulled);
        EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(pulled->body))
                      .object()[QStringLiteral("changes")]
                      .toArray()
                      .size(),
                  400)
            << base.toStdString();
    }
    {
        httplib::Client client("127.0.0.1", frontPort);
        auto signedOut = client.Post("/sync/v1/signout", bearer, "", "text/plain");
        ASSERT_TRUE(signedOut);
        EXPECT_EQ(signedOut->status, 204);
    }
    for (const QString& base : {first.url(), second.url()}) {
        auto refused = get(base, "/sync/v1/changes?subject=zyys", bearer);
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->status, 401) << "an instance still takes a revoked session";
    }

    // The catalogue through the front links to the front; nginx serves the archive.
    auto catalogue = get(front, "/mobi/verData.php?type=iphone");
    ASSERT_TRUE(catalogue);
    const QJsonArray professions =
        QJsonDocument::fromJson(QByteArray::fromStdString(catalogue->body)).array();
    const QString link = professions[0][QStringLiteral("address")][0][QStringLiteral("subject")][0]
                                    [QStringLiteral("downlink")]
                                        .toString();
    EXPECT_EQ(link, front + QStringLiteral("/banks/zy_zyys.zip"));
    const std::string path = QUrl(link).path().toStdString();
    auto whole = get(front, path);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->status, 200);
    EXPECT_EQ(QByteArray::fromStdString(whole->body), archive);
    const std::string tag = whole->get_header_value("ETag");
    EXPECT_FALSE(tag.empty());
    auto part = get(front, path, {{"Range", "bytes=1000-1999"}, {"If-Range", tag}});
    ASSERT_TRUE(part);
    EXPECT_EQ(part->status, 206);
    EXPECT_EQ(part->get_header_value("Content-Range"), "bytes 1000-1999/300000");
    EXPECT_EQ(QByteArray::fromStdString(part->body), archive.mid(1000, 1000));

    ASSERT_TRUE(
        QFile::link(QStringLiteral("/etc/passwd"), data + QStringLiteral("/banks/passwd.zip")));
    auto symlinked = get(front, "/banks/passwd.zip");
    ASSERT_TRUE(symlinked);
    EXPECT_NE(symlinked->status, 200) << "nginx followed a link out of the banks folder";
}

} // namespace
