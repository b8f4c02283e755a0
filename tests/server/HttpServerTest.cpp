#include "server/HttpServer.h"
#include "server/OpenFileLimit.h"
#include "tests/support/RawConnection.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>
#include <vector>

#include <sys/resource.h>

using namespace std::chrono_literals;

namespace {

std::string get(const std::string& path)
{
    return "GET " + path + " HTTP/1.1\r\nHost: test\r\nConnection: close\r\n\r\n";
}

// A server in this process, with a quick route and a blocking one that
// takes a fifth of a second.
class HttpServerTest : public ::testing::Test {
protected:
    void start(HttpServer::Limits limits)
    {
        HttpServer::Routes routes;
        routes.add("/quick", HttpServer::Work::Quick, [](const ServiceRequest& request) {
            return ServiceReply::text(200, QStringLiteral("quick ") +
                                               request.param(QStringLiteral("n")));
        });
        routes.add("/who", HttpServer::Work::Quick, [](const ServiceRequest& request) {
            return ServiceReply::text(200,
                                      QString::fromStdString("client " + request.remoteAddress));
        });
        routes.add("/slow-work", HttpServer::Work::Blocking, [](const ServiceRequest&) {
            std::this_thread::sleep_for(200ms);
            return ServiceReply::text(200, QStringLiteral("done"));
        });
        routes.add("/long-work", HttpServer::Work::Blocking, [](const ServiceRequest&) {
            std::this_thread::sleep_for(1s);
            return ServiceReply::text(200, QStringLiteral("done"));
        });
        m_server = std::make_unique<HttpServer>(limits, std::move(routes), m_trusted);
        m_port = m_server->listen("127.0.0.1", 0);
        ASSERT_GT(m_port, 0);
        ASSERT_TRUE(m_server->start());
    }
    void TearDown() override
    {
        if (m_server)
            m_server->stop();
    }

    std::string fetch(const std::string& path)
    {
        RawConnection connection(m_port);
        connection.send(get(path));
        return connection.readUntilClosed(5s);
    }

    static HttpServer::Limits limits()
    {
        HttpServer::Limits limits;
        limits.requestDeadline = 1s;
        return limits;
    }

    std::string m_trusted;
    std::unique_ptr<HttpServer> m_server;
    int m_port = 0;
};

TEST_F(HttpServerTest, SlowSendersHoldOnlyTheirOwnConnectionsUntilTheDeadline)
{
    start(limits());
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < 16; ++i) {
        slow.push_back(std::make_unique<RawConnection>(m_port));
        ASSERT_TRUE(slow.back()->send("GET /quick HTTP/1.1\r\nX-Slow: 1\r\n"));
    }
    const std::string answer = fetch("/quick?n=1");
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 200")) << answer;
    EXPECT_TRUE(answer.ends_with("quick 1")) << answer;
    for (std::size_t i = 0; i < slow.size(); ++i) {
        slow[i]->send("X-Still-Slow: 1\r\n");
        EXPECT_TRUE(slow[i]->closedWithin(3s))
            << "slow connection " << i << " outlived its deadline";
    }
}

TEST_F(HttpServerTest, OversizedHeadersAreRefused)
{
    start(limits());
    std::string manyHeaders;
    for (int i = 0; i < 20000; ++i)
        manyHeaders += "X-" + std::to_string(i) + ": v\r\n";
    std::string someHeaders;
    for (int i = 0; i < 100; ++i)
        someHeaders += "X-" + std::to_string(i) + ": v\r\n";
    const struct {
        const char* name;
        std::string headers;
    } cases[] = {
        {"twenty_thousand_headers", manyHeaders},
        {"more_headers_than_the_count_limit", someHeaders},
        {"one_header_longer_than_the_size_limit", "X-Long: " + std::string(10000, 'a') + "\r\n"},
    };
    for (const auto& c : cases) {
        RawConnection connection(m_port);
        connection.send("GET /quick HTTP/1.1\r\nHost: test\r\n" + c.headers + "\r\n");
        const std::string answer = connection.readUntilClosed(5s);
        EXPECT_TRUE(answer.starts_with("HTTP/1.1 431")) << c.name << ": " << answer.substr(0, 80);
    }
    EXPECT_TRUE(fetch("/quick").starts_with("HTTP/1.1 200"));
}

TEST_F(HttpServerTest, OversizedBodiesAreAnsweredWith413)
{
    start(limits());
    const std::size_t tooLarge = HttpServer::Limits().maxBodyBytes + 1;
    std::string chunked = "Transfer-Encoding: chunked\r\n\r\n";
    for (std::size_t sent = 0; sent < tooLarge; sent += 4096)
        chunked += "1000\r\n" + std::string(4096, 'a') + "\r\n";
    chunked += "0\r\n\r\n";
    const struct {
        const char* name;
        std::string rest;
    } cases[] = {
        {"announced_by_content_length", "Content-Length: " + std::to_string(tooLarge) + "\r\n\r\n"},
        {"announced_by_a_huge_content_length", "Content-Length: 99999999999\r\n\r\n"},
        {"sent_in_chunks", chunked},
    };
    for (const auto& c : cases) {
        RawConnection connection(m_port);
        connection.send("POST /quick HTTP/1.1\r\nHost: test\r\n" + c.rest);
        const std::string answer = connection.readUntilClosed(5s);
        EXPECT_TRUE(answer.starts_with("HTTP/1.1 413")) << c.name << ": " << answer.substr(0, 80);
    }
    EXPECT_TRUE(fetch("/quick").starts_with("HTTP/1.1 200"));
}

TEST_F(HttpServerTest, ConnectionsBeyondTheLimitAreTurnedAway)
{
    HttpServer::Limits few = limits();
    few.maxConnections = 4;
    few.requestDeadline = 5s;
    start(few);
    std::vector<std::unique_ptr<RawConnection>> held;
    for (int i = 0; i < 4; ++i) {
        held.push_back(std::make_unique<RawConnection>(m_port));
        // Answered, so the server has taken the connection before the next.
        held.back()->send("GET /quick HTTP/1.1\r\nHost: test\r\n\r\n");
        std::this_thread::sleep_for(20ms);
    }
    std::this_thread::sleep_for(100ms);
    const std::string turnedAway = fetch("/quick");
    EXPECT_TRUE(turnedAway.starts_with("HTTP/1.1 503")) << turnedAway;
    EXPECT_TRUE(turnedAway.ends_with("服务器繁忙，请稍后再试")) << "the usual Chinese text";
    held.clear();
    std::string answer;
    for (int attempt = 0; attempt < 50 && !answer.starts_with("HTTP/1.1 200"); ++attempt) {
        std::this_thread::sleep_for(20ms);
        answer = fetch("/quick");
    }
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 200")) << "served again once connections close";
}

TEST_F(HttpServerTest, BlockingWorkNeverStallsQuickRoutes)
{
    HttpServer::Limits oneWorker = limits();
    oneWorker.workerThreads = 1;
    start(oneWorker);
    std::atomic<int> slowDone{0};
    std::vector<std::future<std::string>> slow;
    for (int i = 0; i < 8; ++i)
        slow.push_back(std::async(std::launch::async, [this, &slowDone] {
            std::string answer = fetch("/slow-work");
            ++slowDone;
            return answer;
        }));
    std::this_thread::sleep_for(50ms);
    const std::string quick = fetch("/quick");
    const int slowDoneWhenQuickAnswered = slowDone;
    EXPECT_TRUE(quick.starts_with("HTTP/1.1 200"));
    EXPECT_LT(slowDoneWhenQuickAnswered, 8) << "the quick route waited for the queue of work";
    for (auto& answer : slow)
        EXPECT_TRUE(answer.get().ends_with("done"));
}

TEST_F(HttpServerTest, AFullWorkQueueAnswersBusy)
{
    HttpServer::Limits shortQueue = limits();
    shortQueue.workerThreads = 1;
    shortQueue.maxQueuedBlockingWork = 2;
    start(shortQueue);
    std::vector<std::future<std::string>> answers;
    for (int i = 0; i < 6; ++i)
        answers.push_back(std::async(std::launch::async, [this] { return fetch("/slow-work"); }));
    int served = 0;
    int busy = 0;
    for (auto& answer : answers) {
        const std::string text = answer.get();
        served += text.starts_with("HTTP/1.1 200");
        busy += text.starts_with("HTTP/1.1 503");
    }
    EXPECT_GE(served, 2);
    EXPECT_GE(busy, 1);
    EXPECT_EQ(served + busy, 6);
}

TEST_F(HttpServerTest, KeptAliveConnectionsAnswerInOrderAndOnlyGetIsServed)
{
    start(limits());
    RawConnection connection(m_port);
    connection.send("GET /quick?n=1 HTTP/1.1\r\nHost: t\r\n\r\nGET /quick?n=2 HTTP/1.1\r\nHost: "
                    "t\r\n\r\nPOST /quick HTTP/1.1\r\nHost: t\r\nContent-Length: 0\r\nConnection: "
                    "close\r\n\r\n");
    const std::string answers = connection.readUntilClosed(5s);
    const std::size_t first = answers.find("quick 1");
    const std::size_t second = answers.find("quick 2");
    EXPECT_NE(first, std::string::npos);
    EXPECT_NE(second, std::string::npos);
    EXPECT_LT(first, second);
    EXPECT_NE(answers.find("HTTP/1.1 405"), std::string::npos) << answers;
    EXPECT_TRUE(fetch("/nowhere").starts_with("HTTP/1.1 404"));
}

std::string clientSeen(int port, const std::string& forwarded)
{
    RawConnection connection(port);
    connection.send("GET /who HTTP/1.1\r\nHost: t\r\nX-Real-IP: " + forwarded +
                    "\r\nConnection: close\r\n\r\n");
    const std::string answer = connection.readUntilClosed(5s);
    return answer.substr(answer.rfind("client ") + 7);
}

TEST_F(HttpServerTest, OnlyATrustedFrontNamesTheClient)
{
    start(limits());
    EXPECT_EQ(clientSeen(m_port, "10.1.2.3"), "127.0.0.1") << "anyone may write the header";
}

TEST_F(HttpServerTest, ATrustedFrontNamesTheClient)
{
    m_trusted = "127.0.0.1";
    start(limits());
    const struct {
        const char* name;
        std::string forwarded;
        std::string seen;
    } cases[] = {
        {"an_address", "10.1.2.3", "10.1.2.3"},
        {"not_an_address", "10.1.2.3, evil", "127.0.0.1"},
        {"empty", "", "127.0.0.1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(clientSeen(m_port, c.forwarded), c.seen) << c.name;
}

// Connections a client holds, answered once each so the server has taken them.
std::vector<std::unique_ptr<RawConnection>> hold(int port, const char* from, int count)
{
    std::vector<std::unique_ptr<RawConnection>> held;
    for (int i = 0; i < count; ++i) {
        held.push_back(std::make_unique<RawConnection>(port, from));
        held.back()->send("GET /quick HTTP/1.1\r\nHost: t\r\n\r\n");
    }
    std::this_thread::sleep_for(100ms);
    return held;
}

std::string fetchFrom(int port, const char* from, const std::string& path,
                      const std::string& headers = {})
{
    RawConnection connection(port, from);
    connection.send("GET " + path + " HTTP/1.1\r\nHost: t\r\n" + headers +
                    "Connection: close\r\n\r\n");
    return connection.readUntilClosed(5s);
}

TEST_F(HttpServerTest, OneAddressHoldsOnlyItsShareOfTheConnections)
{
    HttpServer::Limits limits = this->limits();
    limits.maxConnections = 16;
    limits.maxConnectionsPerAddress = 4;
    limits.requestDeadline = 5s;
    start(limits);
    auto held = hold(m_port, "127.0.0.2", 4);
    const std::string beyond = fetchFrom(m_port, "127.0.0.2", "/quick");
    EXPECT_TRUE(beyond.starts_with("HTTP/1.1 503")) << beyond;
    EXPECT_TRUE(beyond.ends_with("服务器繁忙，请稍后再试")) << beyond;
    EXPECT_TRUE(fetchFrom(m_port, "127.0.0.3", "/quick").starts_with("HTTP/1.1 200"))
        << "another address still gets in";
    held.pop_back();
    std::string again;
    for (int attempt = 0; attempt < 50 && !again.starts_with("HTTP/1.1 200"); ++attempt) {
        std::this_thread::sleep_for(20ms);
        again = fetchFrom(m_port, "127.0.0.2", "/quick");
    }
    EXPECT_TRUE(again.starts_with("HTTP/1.1 200")) << "a closed connection gives its place back";
}

TEST_F(HttpServerTest, ATrustedFrontsClientsEachHaveTheirShare)
{
    m_trusted = "127.0.0.1";
    HttpServer::Limits limits = this->limits();
    limits.maxConnectionsPerAddress = 2;
    start(limits);
    // Three of the front's connections at once, two of them for one client
    // whose requests are still being served (a second of work each, one
    // after the other on the one worker).
    std::vector<std::future<std::string>> busy;
    for (int i = 0; i < 2; ++i)
        busy.push_back(std::async(std::launch::async, [this] {
            return fetchFrom(m_port, nullptr, "/long-work", "X-Real-IP: 10.0.0.9\r\n");
        }));
    std::this_thread::sleep_for(300ms);
    const std::string third = fetchFrom(m_port, nullptr, "/quick", "X-Real-IP: 10.0.0.9\r\n");
    EXPECT_TRUE(third.starts_with("HTTP/1.1 503")) << third;
    EXPECT_TRUE(fetchFrom(m_port, nullptr, "/quick", "X-Real-IP: 10.0.0.10\r\n")
                    .starts_with("HTTP/1.1 200"))
        << "the front itself is never capped, its other clients get in";
    for (auto& answer : busy)
        EXPECT_TRUE(answer.get().ends_with("done"));
}

TEST_F(HttpServerTest, HeadIsAnsweredAsGetWithoutTheBody)
{
    start(limits());
    RawConnection connection(m_port);
    connection.send("HEAD /quick?n=12345 HTTP/1.1\r\nHost: t\r\n\r\n"
                    "GET /quick?n=2 HTTP/1.1\r\nHost: t\r\nConnection: close\r\n\r\n");
    const std::string answers = connection.readUntilClosed(5s);
    ASSERT_TRUE(answers.starts_with("HTTP/1.1 200")) << answers;
    const std::size_t second = answers.find("HTTP/1.1 200", 1);
    ASSERT_NE(second, std::string::npos) << answers;
    const std::string head = answers.substr(0, second);
    EXPECT_NE(head.find("Content-Length: 11"), std::string::npos) << head;
    EXPECT_TRUE(head.ends_with("\r\n\r\n")) << "no body: " << head;
    EXPECT_TRUE(answers.ends_with("quick 2"));
}

TEST_F(HttpServerTest, ChunkedBodiesInHttp10AreRefusedAndNothingAfterThemIsAnswered)
{
    start(limits());
    for (const char* method : {"GET", "POST"}) {
        RawConnection connection(m_port);
        connection.send(std::string(method) +
                        " /quick HTTP/1.0\r\nHost: t\r\nConnection: keep-alive\r\n"
                        "Transfer-Encoding: chunked\r\n\r\n0\r\n\r\n"
                        "GET /who HTTP/1.1\r\nHost: t\r\nConnection: close\r\n\r\n");
        const std::string answers = connection.readUntilClosed(5s);
        EXPECT_TRUE(answers.starts_with("HTTP/1.1 400")) << method << ": " << answers;
        EXPECT_EQ(answers.find("client "), std::string::npos)
            << method << ": the smuggled request was answered";
    }
}

TEST(OpenFileLimitTest, RaisedToWhatTheConnectionsNeed)
{
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
    rlimit lowered = before;
    lowered.rlim_cur = std::min<rlim_t>(256, before.rlim_cur);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);

    const HttpServer::Limits limits;
    const std::size_t needed = HttpServer::filesNeeded(limits);
    EXPECT_GE(needed, 2 * limits.maxConnections) << "a socket and an archive per connection";
    const std::size_t granted = OpenFileLimit::raiseTo(needed);
    rlimit after{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &after), 0);
    EXPECT_EQ(std::size_t(after.rlim_cur), granted);
    if (before.rlim_max == RLIM_INFINITY || before.rlim_max >= needed)
        EXPECT_GE(granted, needed);
    else
        EXPECT_EQ(granted, std::size_t(before.rlim_max));
    HttpServer::Limits fitting;
    fitting.maxConnections = HttpServer::connectionsFitting(granted);
    EXPECT_LE(HttpServer::filesNeeded(fitting), granted) << "the connections that fit";
    ::setrlimit(RLIMIT_NOFILE, &before);
}

} // namespace
