#include "server/HttpServer.h"
#include "tests/support/RawConnection.h"

#include <QTemporaryFile>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include <unistd.h>

using namespace std::chrono_literals;

namespace {

constexpr int kLinesPerSecond = 5;

// The lines the server logs in its category, from whichever thread.
std::mutex g_linesMutex;
std::vector<std::string> g_lines;

void keepServiceLines(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    if (context.category && std::string_view(context.category) == "orvane.server") {
        const std::lock_guard lock(g_linesMutex);
        g_lines.push_back(message.toStdString());
    }
}

std::vector<std::string> takeLines()
{
    const std::lock_guard lock(g_linesMutex);
    return std::exchange(g_lines, {});
}

// A server in this process that takes two connections, answers "/quick",
// refuses "/sign-in" in its gate, as the account service refuses a flood, and
// sends a file for "/file".
class ServiceLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_previousHandler = qInstallMessageHandler(keepServiceLines);
        HttpServer::Routes routes;
        routes.add("/quick", HttpServer::Work::Quick, [](const ServiceRequest&) {
            return ServiceReply::text(200, QStringLiteral("quick"));
        });
        routes.add(
            "/sign-in", HttpServer::Work::Blocking,
            [](const ServiceRequest&) { return ServiceReply::text(200, QStringLiteral("[]")); },
            [](const ServiceRequest&) {
                HttpServer::Admission admission;
                admission.refusal = ServiceReply::text(429, QStringLiteral("请求过于频繁"));
                return admission;
            });
        routes.add("/file", HttpServer::Work::Quick, [this](const ServiceRequest&) {
            ServiceReply reply;
            reply.file = FileBody{m_file, 0, m_fileSize};
            return reply;
        });
        HttpServer::Limits limits;
        limits.maxConnections = 2;
        limits.requestDeadline = 300ms;
        limits.stalledWrite = 300ms;
        limits.logLinesPerSecond = kLinesPerSecond;
        m_server = std::make_unique<HttpServer>(limits, std::move(routes));
        m_port = m_server->listen("127.0.0.1", 0);
        ASSERT_GT(m_port, 0);
        ASSERT_TRUE(m_server->start());
        takeLines();
    }
    void TearDown() override
    {
        m_server->stop();
        qInstallMessageHandler(m_previousHandler);
        takeLines();
    }

    // A connection whose request was answered and that stays open.
    std::unique_ptr<RawConnection> held()
    {
        auto connection = std::make_unique<RawConnection>(m_port);
        connection->send("GET /quick HTTP/1.1\r\nHost: t\r\n\r\n");
        std::this_thread::sleep_for(50ms);
        return connection;
    }

    QtMessageHandler m_previousHandler = nullptr;
    std::shared_ptr<const OpenFile> m_file; // what "/file" sends
    quint64 m_fileSize = 0;
    std::unique_ptr<HttpServer> m_server;
    int m_port = 0;
};

std::size_t countContaining(const std::vector<std::string>& lines, const std::string& text)
{
    return std::size_t(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.find(text) != std::string::npos;
    }));
}

TEST_F(ServiceLogTest, ARefusedConnectionLeavesOneLine)
{
    const auto first = held();
    const auto second = held();
    EXPECT_TRUE(takeLines().empty()) << "answered connections are not logged";
    RawConnection third(m_port);
    third.send("GET /quick HTTP/1.1\r\nHost: t\r\n\r\n");
    EXPECT_TRUE(third.readUntilClosed(5s).starts_with("HTTP/1.1 503"));
    const std::vector<std::string> lines = takeLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("refused"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("127.0.0.1"), std::string::npos) << lines[0];
}

TEST_F(ServiceLogTest, AFloodOfRefusalsIsLoggedWithinTheBudgetAndCounted)
{
    const auto refuseOne = [this] {
        RawConnection refused(m_port);
        refused.send("GET /sign-in HTTP/1.1\r\nHost: t\r\nConnection: close\r\n\r\n");
        EXPECT_TRUE(refused.readUntilClosed(5s).starts_with("HTTP/1.1 429"));
    };
    constexpr int kFlood = 200;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kFlood; ++i)
        refuseOne();
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
    std::this_thread::sleep_for(1100ms);
    refuseOne(); // its line is preceded by how many were left out

    const std::vector<std::string> lines = takeLines();
    const auto refusals = qint64(countContaining(lines, "refused"));
    qint64 leftOut = 0;
    for (const std::string& line : lines) {
        if (line.find("left out") != std::string::npos)
            leftOut += std::stoll(line);
    }
    EXPECT_LE(refusals, kLinesPerSecond * (seconds.count() + 2)) << "the budget was not kept";
    EXPECT_GT(leftOut, 0);
    EXPECT_EQ(refusals + leftOut, kFlood + 1) << "every refusal is written or counted";
}

TEST_F(ServiceLogTest, ATimedOutConnectionLeavesOneLine)
{
    RawConnection trickling(m_port);
    trickling.send("GET /quick HTTP/1.1\r\nHost: t\r\n");
    ASSERT_TRUE(trickling.closedWithin(3s));
    std::this_thread::sleep_for(50ms);
    const std::vector<std::string> lines = takeLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("timed out"), std::string::npos) << lines[0];
}

TEST_F(ServiceLogTest, AReaderThatStopsReadingAFileTimesOutWithOneLine)
{
    // More than the socket buffers of both ends hold.
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    m_fileSize = 64u << 20;
    ASSERT_TRUE(file.resize(qint64(m_fileSize)));
    m_file = std::make_shared<const OpenFile>(::dup(file.handle()));
    RawConnection reader(m_port);
    reader.send("GET /file HTTP/1.1\r\nHost: t\r\n\r\n");
    std::vector<std::string> lines;
    for (int i = 0; i < 200 && lines.empty(); ++i) {
        std::this_thread::sleep_for(25ms);
        lines = takeLines();
    }
    std::this_thread::sleep_for(100ms);
    for (std::string& line : takeLines())
        lines.push_back(std::move(line));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("timed out sending a file"), std::string::npos) << lines[0];
}

// The server's own threads take the broken pipe as an error: this process,
// which leaves SIGPIPE as it is, would otherwise end here.
TEST_F(ServiceLogTest, AReaderThatGoesAwayMidFileLeavesOneBrokenLine)
{
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    m_fileSize = 64u << 20;
    ASSERT_TRUE(file.resize(qint64(m_fileSize)));
    m_file = std::make_shared<const OpenFile>(::dup(file.handle()));
    for (int i = 0; i < 2; ++i) {
        RawConnection reader(m_port);
        reader.send("GET /file HTTP/1.1\r\nHost: t\r\n\r\n");
        reader.readUntilClosed(50ms);
    }
    std::vector<std::string> lines;
    for (int i = 0; i < 200 && lines.size() < 2; ++i) {
        std::this_thread::sleep_for(25ms);
        for (std::string& line : takeLines())
            lines.push_back(std::move(line));
    }
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(countContaining(lines, "broken"), 2u) << lines[0] << " / " << lines[1];
    RawConnection after(m_port);
    after.send("GET /quick HTTP/1.1\r\nHost: t\r\nConnection: close\r\n\r\n");
    EXPECT_TRUE(after.readUntilClosed(5s).ends_with("quick")) << "the server serves on";
}

TEST_F(ServiceLogTest, ARefusedRequestIsLoggedWithoutItsQuery)
{
    RawConnection connection(m_port);
    connection.send("GET /sign-in?account=wang&md5=0123456789abcdef0123456789abcdef HTTP/1.1\r\n"
                    "Host: t\r\nConnection: close\r\n\r\n");
    EXPECT_TRUE(connection.readUntilClosed(5s).starts_with("HTTP/1.1 429"));
    const std::vector<std::string> lines = takeLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("/sign-in"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("refused"), std::string::npos) << lines[0];
    EXPECT_EQ(countContaining(lines, "0123456789abcdef"), 0u) << "the digest was logged";
    EXPECT_EQ(countContaining(lines, "wang"), 0u) << "the account was logged";
}

TEST_F(ServiceLogTest, ABrokenRequestLeavesOneLineAndAnIdleConnectionNone)
{
    {
        RawConnection broken(m_port);
        broken.send("GET /quick HTTP/1.1\r\nHost: t\r\n");
        std::this_thread::sleep_for(50ms);
    }
    std::this_thread::sleep_for(100ms);
    const std::vector<std::string> lines = takeLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("broken"), std::string::npos) << lines[0];

    // Answered, then idle until the deadline: a kept-alive connection the
    // client no longer needs.
    const auto idle = held();
    EXPECT_TRUE(idle->closedWithin(3s));
    std::this_thread::sleep_for(50ms);
    for (const std::string& line : takeLines())
        ADD_FAILURE() << line;
}

} // namespace
