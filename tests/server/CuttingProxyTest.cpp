#include "tests/support/CuttingProxy.h"
#include "server/PublishedCatalogue.h"
#include "tests/support/RawConnection.h"
#include "tests/support/ServerProcess.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

constexpr qint64 kArchiveSize = 5000;

std::string request(const std::string& range = {}, bool close = true)
{
    return "GET /banks/zy_zyys.zip HTTP/1.1\r\nHost: t\r\n" +
           (range.empty() ? std::string() : "Range: " + range + "\r\n") +
           (close ? "Connection: close\r\n" : "") + "\r\n";
}

// The bodies of the responses in what a connection received.
std::vector<std::string> bodies(const std::string& received)
{
    std::vector<std::string> found;
    for (std::size_t at = received.find("\r\n\r\n"); at != std::string::npos;) {
        const std::size_t next = received.find("HTTP/1.1 ", at);
        found.push_back(received.substr(at + 4, next == std::string::npos ? next : next - at - 4));
        at = next == std::string::npos ? next : received.find("\r\n\r\n", next);
    }
    return found;
}

// A real service with one published archive, and a proxy in front of it
// that breaks downloads, as tests of interrupted transfers use it.
class CuttingProxyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_server.isRunning());
        const QString source = m_work.filePath(QStringLiteral("archive.zip"));
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        for (qint64 i = 0; i < kArchiveSize; ++i)
            file.putChar(char('a' + i % 26));
        file.close();
        ASSERT_EQ(PublishedCatalogue(m_server.dataFolder())
                      .publish(source, {QStringLiteral("中医"), QStringLiteral("全国"), QString(),
                                        QStringLiteral("s"), QStringLiteral("zy"),
                                        QStringLiteral("zyys"), QStringLiteral("1")}),
                  QString());
    }

    std::string fetchThrough(qint64 cut, const std::string& requests)
    {
        const CuttingProxy proxy(m_server.url(), cut);
        EXPECT_TRUE(proxy.isRunning());
        RawConnection connection(QUrl(proxy.url()).port());
        connection.send(requests);
        return connection.readUntilClosed(5s);
    }

    QTemporaryDir m_work;
    ServerProcess m_server;
};

TEST_F(CuttingProxyTest, ABodyLongerThanTheCutEndsThereAndTheConnectionCloses)
{
    const struct {
        const char* name;
        qint64 cut;
        std::string range;
        std::string status;
        std::size_t firstByte;
    } cases[] = {
        {"nothing_of_the_body", 0, {}, "HTTP/1.1 200", 0},
        {"part_of_the_body", 1000, {}, "HTTP/1.1 200", 0},
        {"all_but_the_last_byte", kArchiveSize - 1, {}, "HTTP/1.1 200", 0},
        {"part_of_a_range", 2000, "bytes=1000-", "HTTP/1.1 206", 1000},
    };
    for (const auto& c : cases) {
        // Kept alive: only the cut ends the connection.
        const std::string received = fetchThrough(c.cut, request(c.range, false));
        EXPECT_TRUE(received.starts_with(c.status)) << c.name << ": " << received.substr(0, 40);
        const std::vector<std::string> body = bodies(received);
        ASSERT_EQ(body.size(), 1u) << c.name;
        EXPECT_EQ(body[0].size(), std::size_t(c.cut)) << c.name;
        EXPECT_EQ(body[0].substr(0, 1),
                  std::string(1, char('a' + c.firstByte % 26)).substr(0, c.cut))
            << c.name;
    }
}

TEST_F(CuttingProxyTest, BodiesWithinTheCutGoThroughWholeOnOneConnection)
{
    const std::string received =
        fetchThrough(kArchiveSize, request({}, false) + request("bytes=4000-", false) + request());
    const std::vector<std::string> body = bodies(received);
    ASSERT_EQ(body.size(), 3u) << received.substr(0, 200);
    EXPECT_EQ(body[0].size(), std::size_t(kArchiveSize));
    EXPECT_EQ(body[1].size(), 1000u);
    EXPECT_EQ(body[2].size(), std::size_t(kArchiveSize));
}

} // namespace
