// The layout for more than one machine, on 127.0.0.1: a private PostgreSQL
// holding the accounts, two orvane-server instances sharing it and one data
// folder, and nginx in front with the repository's configuration, serving
// everything over TLS with a certificate of the test's own authority, serving
// the archives itself and spreading the API over the instances.
#include "accounts/AccountClient.h"
#include "bank/DAO.h"
#include "platform/core/HttpRequest.h"
#include "prep/UserStore.h"
#include "server/PublishedCatalogue.h"
#include "sync/ProgressJournal.h"
#include "sync/SyncRun.h"
#include "tests/support/MemorySecretStore.h"
#include "tests/support/NginxProcess.h"
#include "tests/support/PostgresProcess.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/SyncOnce.h"
#include "tests/support/TestAuthority.h"
#include "tests/support/TestBank.h"
#include "workspace/Configuration.h"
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

#include <memory>
#include <optional>

namespace {

// The layout, made afresh for each test: its own database on the shared
// PostgreSQL, two instances on one data folder, nginx in front over TLS.
class DeploymentTest : public ::testing::Test {
protected:
    // Missing tools or a missing database skip the test rather than fail it, and the checks run
    // before anything is started.
    void SetUp() override
    {
        if (!NginxProcess::isInstalled())
            GTEST_SKIP() << "nginx is not installed (Debian package nginx-light)";
        if (!TestAuthority::isInstalled())
            GTEST_SKIP() << "the openssl command is not installed (Debian package openssl)";
        PostgresProcess& postgres = PostgresProcess::shared();
        if (!postgres.isRunning())
            GTEST_SKIP() << "no PostgreSQL here: " << postgres.problem().toStdString();
        ASSERT_TRUE(m_authority.isReady()) << m_authority.problem().toStdString();
        // PostgreSQL is shared across tests, so the counter gives each test in the process its own
        // database: deployment_1, deployment_2 and so on.
        static int databases = 0;
        const QString accounts =
            postgres.createDatabase(QStringLiteral("deployment_%1").arg(++databases));
        // An empty name is taken to mean that no database was created.
        ASSERT_FALSE(accounts.isEmpty());

        // One data folder for both instances, readable by nginx's user.
        m_data = m_shared.filePath(QStringLiteral("data"));
        QDir().mkpath(m_data + QStringLiteral("/banks"));
        // Others get read and traverse rights on every folder along the path; without ExeOther on
        // any one of them, another user could not reach the banks folder.
        for (const QString& folder : {m_shared.path(), m_data, m_data + QStringLiteral("/banks")})
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                              QFile::ReadOther | QFile::ExeOther);

        m_frontPort = freeLocalPort();
        m_front = QStringLiteral("https://127.0.0.1:%1").arg(m_frontPort);
        // The public URL is the front's address, which the catalogue check later expects at the
        // start of each download link.
        const QStringList instanceArguments{
            QStringLiteral("--accounts"),      accounts,
            QStringLiteral("--public-url"),    m_front,
            QStringLiteral("--trusted-proxy"), QStringLiteral("127.0.0.1")};
        // Both instances get the same arguments and the same data folder, so they share the
        // accounts database and the published banks.
        m_first = std::make_unique<ServerProcess>(instanceArguments, m_data);
        m_second = std::make_unique<ServerProcess>(instanceArguments, m_data);
        ASSERT_TRUE(m_first->isRunning() && m_second->isRunning());
        const auto hostAndPort = [](const QString& url) {
            const QUrl parsed(url);
            return QStringLiteral("%1:%2").arg(parsed.host()).arg(parsed.port());
        };
        m_nginx = std::make_unique<NginxProcess>(m_frontPort, m_authority, m_data,
                                                 hostAndPort(m_first->url()),
                                                 hostAndPort(m_second->url()));
        ASSERT_TRUE(m_nginx->isRunning()) << "nginx did not start with deploy/nginx/orvane.conf.in";
    }

    // A client of base; over https it checks the server against the test's authority.
    httplib::Client client(const QString& base) const
    {
        httplib::Client client(base.toStdString());
        client.set_ca_cert_path(m_authority.caFile().toStdString());
        client.enable_server_certificate_verification(true);
        // Bounds each read at 10 seconds, so a stalled front fails the request instead of hanging
        // the test.
        client.set_read_timeout(10, 0);
        return client;
    }
    httplib::Result get(const QString& base, const std::string& path,
                        const httplib::Headers& headers = {}) const
    {
        // Each call builds a new client, so requests made through the front do not share a
        // kept-alive connection.
        return client(base).Get(path, headers);
    }

    TestAuthority m_authority;
    QTemporaryDir m_shared;
    QString m_data;
    int m_frontPort = 0;
    QString m_front;
    std::unique_ptr<ServerProcess> m_first;
    std::unique_ptr<ServerProcess> m_second;
    std::unique_ptr<NginxProcess> m_nginx;
};

TEST_F(DeploymentTest, TwoInstancesOnePostgresAndNginxInFront)
{
    // 300,000 random bytes published as a bank; the checks below compare bytes and ranges only, so
    // they need not form a real zip.
    QByteArray archive(300000, Qt::Uninitialized);
    for (char& byte : archive)
        byte = char(QRandomGenerator::global()->bounded(256));
    const QString source = m_shared.filePath(QStringLiteral("source.zip"));
    QFile sourceFile(source);
    ASSERT_TRUE(sourceFile.open(QIODevice::WriteOnly));
    sourceFile.write(archive);
    sourceFile.close();
    // Publishing returns an empty string on success.
    ASSERT_EQ(PublishedCatalogue(m_data).publish(
                  source, {QStringLiteral("中医"), QStringLiteral("全国"), QString(),
                           QStringLiteral("中医执业医师"), QStringLiteral("zy"),
                           QStringLiteral("zyys"), QStringLiteral("1")}),
              QString());

    // Registered through one instance, signed in through the other and through the front.
    const std::string digest = md5HexDigest(QStringLiteral("deploy-pw")).toStdString();
    // The service takes the password as a hex MD5 digest, computed once above and used for both
    // registering and signing in.
    auto registered = get(m_first->url(),
                          "/mobile/register.php?command=register&account=shared_user&name=&phone=&"
                          "qq=&md5=" +
                              digest);
    ASSERT_TRUE(registered);
    EXPECT_EQ(registered->body, "true");
    const std::string signIn =
        "/mobile/register.php?command=login&account=shared_user&md5=" + digest;
    // The second instance finds an account that was registered through the first, so the two share
    // one accounts database.
    auto viaSecond = get(m_second->url(), signIn);
    ASSERT_TRUE(viaSecond);
    EXPECT_NE(viaSecond->body.find("shared_user"), std::string::npos) << viaSecond->body;
    std::string token;
    // Several sign-ins go through the front, each of which must find the account; the token from
    // the last one is used below.
    for (int i = 0; i < 4; ++i) {
        auto viaFront = get(m_front, signIn);
        ASSERT_TRUE(viaFront) << "sign-in " << i << " through nginx: " << viaFront.error();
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
    // Each value is 200 '笔' characters, 3 bytes each in UTF-8, so the values alone come to 400 ×
    // 600 = 240,000 bytes.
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
    // The batch must exceed 65,536 bytes, so the front has to pass a request body larger than any
    // other in the API.
    ASSERT_GT(batch.size(), 64u * 1024);
    const httplib::Headers bearer{{"Authorization", "Bearer " + token}};
    auto pushed = client(m_front).Post("/sync/v1/changes", bearer, batch, "application/json");
    ASSERT_TRUE(pushed);
    EXPECT_EQ(pushed->status, 200) << pushed->body;
    // The front and both instances, asked directly, must each return all 400 changes; limit=5000
    // leaves room for every one of them.
    for (const QString& base : {m_front, m_first->url(), m_second->url()}) {
        auto pulled = get(base, "/sync/v1/changes?subject=zyys&since=0&limit=5000", bearer);
        ASSERT_TRUE(pulled);
        EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(pulled->body))
                      .object()[QStringLiteral("changes")]
                      .toArray()
                      .size(),
                  400)
            << base.toStdString();
    }
    auto signedOut = client(m_front).Post("/sync/v1/signout", bearer, "", "text/plain");
    ASSERT_TRUE(signedOut);
    EXPECT_EQ(signedOut->status, 204);
    // The sign-out went through the front, yet both instances, asked directly, must refuse the
    // token with 401, whichever one took the request.
    for (const QString& base : {m_first->url(), m_second->url()}) {
        auto refused = get(base, "/sync/v1/changes?subject=zyys", bearer);
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->status, 401) << "an instance still takes a revoked session";
    }

    // The catalogue through the front links to the front; nginx serves the archive.
    auto catalogue = get(m_front, "/mobi/verData.php?type=iphone");
    ASSERT_TRUE(catalogue);
    const QJsonArray professions =
        QJsonDocument::fromJson(QByteArray::fromStdString(catalogue->body)).array();
    // The link sits at professions[0].address[0].subject[0].downlink in the catalogue's JSON.
    const QString link = professions[0][QStringLiteral("address")][0][QStringLiteral("subject")][0]
                                    [QStringLiteral("downlink")]
                                        .toString();
    // The link is built from the public URL and the two codes passed to publish, joined by an
    // underscore.
    EXPECT_EQ(link, m_front + QStringLiteral("/banks/zy_zyys.zip"));
    const std::string path = QUrl(link).path().toStdString();
    auto whole = get(m_front, path);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->status, 200);
    EXPECT_EQ(QByteArray::fromStdString(whole->body), archive);
    const std::string tag = whole->get_header_value("ETag");
    EXPECT_FALSE(tag.empty());
    // Requests bytes 1000 to 1999 inclusive, which is 1,000 bytes, under the ETag just received,
    // so the answer must be a partial 206 for the same file.
    auto part = get(m_front, path, {{"Range", "bytes=1000-1999"}, {"If-Range", tag}});
    ASSERT_TRUE(part);
    EXPECT_EQ(part->status, 206);
    EXPECT_EQ(part->get_header_value("Content-Range"), "bytes 1000-1999/300000");
    EXPECT_EQ(QByteArray::fromStdString(part->body), archive.mid(1000, 1000));

    // A link inside the banks folder that points to a system file; the front must not serve it
    // with 200.
    ASSERT_TRUE(
        QFile::link(QStringLiteral("/etc/passwd"), m_data + QStringLiteral("/banks/passwd.zip")));
    auto symlinked = get(m_front, "/banks/passwd.zip");
    ASSERT_TRUE(symlinked);
    EXPECT_NE(symlinked->status, 200) << "nginx followed a link out of the banks folder";
}

const QString kSubject = QStringLiteral("中医执业医师");

// The app on one device: its account client, and a bank copy whose progress
// changes are queued in its own store for sync.
class Device {
public:
    // m_dir is declared before m_accounts, so the temporary folder already exists when the
    // credential store's path is built here.
    explicit Device(const QString& serviceUrl)
        : m_accounts(
              serviceUrl, 15000,
              std::make_shared<CredentialStore>(m_dir.filePath(QStringLiteral("preferences.plist")),
                                                std::make_shared<MemorySecretStore>()))
    {
        const QString bankPath = m_dir.filePath(QStringLiteral("MedicalDB.db"));
        TestBank::write(TestBank::small(), bankPath);
        m_store = UserStore::open(m_dir.filePath(QStringLiteral("tls_user.store.sqlite")));
        m_bank = std::make_unique<DatabaseManager>([bankPath] { return bankPath; },
                                                   TestBank::passphrase());
        // Every change to a question's fields in the bank goes into a ProgressJournal for kSubject
        // in this device's store, so verdicts stored later become changes that sync sends.
        m_bank->setQuestionFieldObservers(
            [store = m_store] { return ProgressJournal::into(store, kSubject); });
    }

    // False both when there is no bank manager and when opening fails.
    bool openBank() { return m_bank && m_bank->openDataBase(); }
    DAO dao() { return DAO(*m_bank); }

    // The sign-in's outcome and, when the service accepted it, the session token.
    std::pair<std::optional<Result<SignedIn>>, QString> signIn(const QString& account,
                                                               const QString& password)
    {
        // Serves as the receiver of the callbacks and lives through the waits below, which write
        // into locals captured by reference.
        QObject context;
        std::optional<Result<SignedIn>> outcome;
        const Result<> sent =
            m_accounts.login(account, password, &context,
                             [&outcome](const Result<SignedIn>& signedIn) { outcome = signedIn; });
        // A login that could not even be sent becomes a failure carrying the same message, with no
        // token.
        if (!sent)
            return {Result<SignedIn>(Failure{sent.message()}), QString()};
        EXPECT_TRUE(waitUntil([&] { return outcome.has_value(); }, 30000));
        // A timeout, a refusal or an offline sign-in returns no token; after a timeout the outcome
        // stays empty.
        if (!outcome || !*outcome || outcome->value().offline)
            return {outcome, QString()};
        std::optional<QString> token;
        // The token is not part of the sign-in result and is looked up separately, under the
        // account name.
        m_accounts.findSessionToken(account, &context, [&token](QString found) { token = found; });
        EXPECT_TRUE(waitUntil([&] { return token.has_value(); }, 10000));
        return {outcome, token.value_or(QString())};
    }

    SyncOutcome sync(const QString& serviceUrl, const QString& token)
    {
        return syncOnce({serviceUrl, token, kSubject}, m_store, *m_bank);
    }

private:
    QTemporaryDir m_dir;
    AccountClient m_accounts;
    std::shared_ptr<UserStore> m_store;
    std::unique_ptr<DatabaseManager> m_bank;
};

// The app reaches the service through nginx only when it trusts the
// authority that signed nginx's certificate, named in its configuration; the
// system's authorities alone refuse the certificate before a byte of the
// request is sent. Plain HTTP to the TLS port carries nothing through.
TEST_F(DeploymentTest, TheAppTrustsTheConfiguredAuthorityAndPlainHttpGoesNowhere)
{
    const QString password = QStringLiteral("tls-secret");
    // A token taken from the first instance directly, without the front, for pulling changes to
    // check what actually arrived.
    const QString instanceToken = m_first->sessionToken(QStringLiteral("tls_user"), password);
    ASSERT_EQ(instanceToken.size(), 64);
    const auto changesOnTheService = [&] {
        auto pulled = get(m_first->url(),
                          QStringLiteral("/sync/v1/changes?subject=%1&since=0&limit=5000")
                              .arg(QString::fromUtf8(QUrl::toPercentEncoding(kSubject)))
                              .toStdString(),
                          {{"Authorization", "Bearer " + instanceToken.toStdString()}});
        // Returns -1 when the pull fails or does not answer 200, so that an unreachable service is
        // not mistaken for zero changes.
        return pulled && pulled->status == 200
                   ? QJsonDocument::fromJson(QByteArray::fromStdString(pulled->body))
                         .object()[QStringLiteral("changes")]
                         .toArray()
                         .size()
                   : -1;
    };

    Device device(m_front);
    ASSERT_TRUE(device.openBank());
    // Two verdicts, which should become the two changes sent later.
    ASSERT_TRUE(device.dao().storeVerdicts({{QStringLiteral("100"), QStringLiteral("A"), true},
                                            {QStringLiteral("101"), QStringLiteral("C"), false}}));

    // Without the setting: the certificate is refused, nothing arrives.
    qunsetenv("ORVANE_CA_FILE");
    // trustCaFile is called again after each change to the variable, so HttpRequest trusts
    // whatever the configuration yields at that moment.
    ASSERT_TRUE(HttpRequest::trustCaFile(Configuration::trustedCaFile()));
    {
        HttpRequest request(QUrl(m_front + QStringLiteral("/mobi/verData.php?type=iphone")));
        bool failed = false;
        QObject::connect(&request, &HttpRequest::failed, &request, [&failed] { failed = true; });
        request.startAsynchronous();
        ASSERT_TRUE(waitUntil([&] { return request.isFinished(); }, 15000));
        EXPECT_TRUE(failed);
        // The failure must come from the certificate, not from some other network error.
        EXPECT_TRUE(
            request.errorText().contains(QStringLiteral("certificate"), Qt::CaseInsensitive))
            << request.errorText().toStdString();
    }
    const auto [refusedSignIn, noToken] = device.signIn(QStringLiteral("tls_user"), password);
    ASSERT_TRUE(refusedSignIn.has_value());
    EXPECT_FALSE(*refusedSignIn) << "signed in through a certificate no authority vouches for";
    EXPECT_TRUE(noToken.isEmpty());
    // Even with a valid token, the sync through the front ends as Offline, and the service holds
    // no changes.
    const SyncOutcome refusedSync = device.sync(m_front, instanceToken);
    EXPECT_EQ(refusedSync.kind, SyncOutcome::Kind::Offline) << refusedSync.message.toStdString();
    EXPECT_EQ(changesOnTheService(), 0);

    // With ORVANE_CA_FILE naming the authority: signed in and synced through nginx.
    qputenv("ORVANE_CA_FILE", m_authority.caFile().toUtf8());
    ASSERT_TRUE(HttpRequest::trustCaFile(Configuration::trustedCaFile()));
    const auto [signedIn, token] = device.signIn(QStringLiteral("tls_user"), password);
    ASSERT_TRUE(signedIn.has_value());
    ASSERT_TRUE(*signedIn) << signedIn->message().toStdString();
    EXPECT_FALSE(signedIn->value().offline);
    ASSERT_EQ(token.size(), 64);
    const SyncOutcome synced = device.sync(m_front, token);
    ASSERT_TRUE(synced.synced()) << synced.message.toStdString();
    // The two verdicts stored at the start, and no others.
    EXPECT_EQ(synced.sent, 2);
    EXPECT_EQ(changesOnTheService(), 2);
    qunsetenv("ORVANE_CA_FILE");
    // Clears the variable and the trust, so later tests start without the test authority.
    HttpRequest::trustCaFile(QString());

    // Plain HTTP to the TLS port: nginx answers it itself, so a sign-out sent
    // that way reaches no instance and the session lives on.
    const httplib::Headers bearer{{"Authorization", "Bearer " + token.toStdString()}};
    // A plain HTTP client pointed at the TLS port of the front.
    httplib::Client plain("127.0.0.1", m_frontPort);
    auto plainSignOut = plain.Post("/sync/v1/signout", bearer, "", "text/plain");
    ASSERT_TRUE(plainSignOut);
    // nginx itself answers with 400, so the sign-out never reaches an instance.
    EXPECT_EQ(plainSignOut->status, 400) << plainSignOut->body;
    auto stillSignedIn = get(m_front, "/sync/v1/changes?subject=x", bearer);
    ASSERT_TRUE(stillSignedIn);
    // The same token still works over TLS, which shows that the plain sign-out revoked nothing.
    EXPECT_EQ(stillSignedIn->status, 200) << stillSignedIn->body;
}

} // namespace
