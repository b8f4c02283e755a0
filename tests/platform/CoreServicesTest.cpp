#include "platform/core/HttpRequest.h"
#include "platform/core/NotificationCenter.h"
#include "tests/support/ServerProcess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <optional>
#include <thread>

namespace {

TEST(NotificationCenterTest, DeliversOnTheMainThreadAndForgetsDeadObservers)
{
    NotificationCenter& center = NotificationCenter::defaultCenter();
    auto observer = std::make_unique<QObject>();
    QThread* deliveredOn = nullptr;
    int deliveries = 0;
    center.addObserver(observer.get(), QStringLiteral("over"), [&](const Notification&) {
        deliveredOn = QThread::currentThread();
        ++deliveries;
    });
    std::thread poster([&] { center.post(QStringLiteral("over")); });
    poster.join();
    ASSERT_TRUE(waitUntil([&] { return deliveries == 1; }));
    EXPECT_EQ(deliveredOn, QCoreApplication::instance()->thread());
    center.post(QStringLiteral("other"));
    EXPECT_EQ(deliveries, 1);
    observer.reset();
    center.post(QStringLiteral("over"));
    EXPECT_EQ(deliveries, 1);
}

// Counts how requests end; its owner's lifetime bounds its connections.
class Recorder : public QObject {
public:
    void follow(HttpRequest& request)
    {
        connect(&request, &HttpRequest::finished, this, [this] { ++finished; });
        connect(&request, &HttpRequest::failed, this, [this] { ++failed; });
    }
    int finished = 0;
    int failed = 0;
};

TEST(HttpRequestTest, TimeOutFailsAndAGoneOwnerHearsNothing)
{
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    const QUrl url(QStringLiteral("http://127.0.0.1:%1/x").arg(silent.serverPort()));

    Recorder recorder;
    HttpRequest timed(url);
    timed.setTimeout(300);
    recorder.follow(timed);
    timed.startAsynchronous();
    ASSERT_TRUE(waitUntil([&] { return recorder.failed == 1; }, 5000));

    int heard = 0;
    HttpRequest quiet(url);
    quiet.setTimeout(300);
    {
        QObject owner;
        QObject::connect(&quiet, &HttpRequest::failed, &owner, [&heard] { ++heard; });
        quiet.startAsynchronous();
    }
    EXPECT_TRUE(waitUntil([&] { return quiet.isFinished(); }, 5000));
    EXPECT_EQ(heard, 0) << "the owner had gone before the time-out";
}

TEST(HttpRequestTest, CancelReportsFailureAndClosesThePartForAResume)
{
    ServerProcess server({QStringLiteral("--bytes-per-second"), QStringLiteral("50000")});
    ASSERT_TRUE(server.isRunning());
    QDir(server.dataFolder()).mkpath(QStringLiteral("banks"));
    QFile archive(QDir(server.dataFolder()).filePath(QStringLiteral("banks/big.zip")));
    ASSERT_TRUE(archive.open(QIODevice::WriteOnly));
    archive.write(QByteArray(100000, 'z'));
    archive.close();
    QTemporaryDir dir;
    const QString destination = dir.filePath(QStringLiteral("MedicalDB.zip"));
    HttpRequest request(QUrl(server.url() + QStringLiteral("/banks/big.zip")));
    request.setDownloadDestinationPath(destination);
    request.setAllowResumeForFileDownloads(true);
    Recorder recorder;
    recorder.follow(request);
    request.startAsynchronous();
    ASSERT_TRUE(waitUntil([&] { return request.bytesReceived() > 0; }));
    request.cancel();
    EXPECT_EQ(recorder.failed, 1) << "cancelling reports the failure";
    EXPECT_TRUE(request.wasCancelled());
    const qint64 kept = QFileInfo(destination + QStringLiteral(".part")).size();
    EXPECT_GT(kept, 0);

    // A restart asks for the rest and ends with the whole file in place.
    request.startAsynchronous();
    ASSERT_TRUE(waitUntil([&] { return recorder.finished == 1; }, 60000));
    EXPECT_EQ(request.responseStatusCode(), 206);
    EXPECT_EQ(QFileInfo(destination).size(), request.bytesExpected());
}

TEST(HttpRequestTest, AnyHttpAnswerCountsAsFinished)
{
    ServerProcess server;
    ASSERT_TRUE(server.isRunning());
    Recorder recorder;
    HttpRequest request(QUrl(server.url() + QStringLiteral("/no/such/page")));
    recorder.follow(request);
    request.startAsynchronous();
    ASSERT_TRUE(waitUntil([&] { return recorder.failed + recorder.finished == 1; }));
    EXPECT_EQ(recorder.finished, 1);
    EXPECT_EQ(request.responseStatusCode(), 404);
    EXPECT_EQ(request.responseData(), "not found");
}

// A CA file that cannot be used is no silent success: the failure names the
// file for the user. No file is the system's authorities alone, and fine.
TEST(HttpRequestTest, AnUnusableCaFileFailsNamingIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct {
        const char* name;
        std::optional<QByteArray> content; // nothing: the file does not exist
    } cases[] = {
        {"missing", std::nullopt},
        {"empty", QByteArray()},
        {"not a certificate", "-----BEGIN CERTIFICATE-----\nbm90IGEgY2VydGlmaWNhdGU=\n"
                              "-----END CERTIFICATE-----\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromUtf8(c.name) + QStringLiteral(".pem"));
        if (c.content) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(*c.content);
        }
        const Result<> trusted = HttpRequest::trustCaFile(path);
        EXPECT_FALSE(trusted);
        EXPECT_TRUE(trusted.message().contains(path)) << trusted.message().toStdString();
    }
    EXPECT_TRUE(HttpRequest::trustCaFile(QString()));
}

} // namespace
