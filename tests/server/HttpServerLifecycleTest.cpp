#include "server/HttpServer.h"
#include "tests/support/RawConnection.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

using namespace std::chrono_literals;

namespace {

std::string fetch(int port, const std::string& path)
{
    RawConnection connection(port);
    connection.send("GET " + path + " HTTP/1.1\r\nHost: t\r\nConnection: close\r\n\r\n");
    return connection.readUntilClosed(5s);
}

TEST(HttpServerLifecycleTest, StartsOnceAndOnlyWhenListening)
{
    HttpServer::Routes routes;
    routes.add("/quick", HttpServer::Work::Quick,
               [](const ServiceRequest&) { return ServiceReply::text(200, QStringLiteral("q")); });
    HttpServer server(HttpServer::Limits{}, std::move(routes));
    EXPECT_FALSE(server.start()) << "nothing to serve before listen()";
    const int port = server.listen("127.0.0.1", 0);
    ASSERT_GT(port, 0);
    ASSERT_TRUE(server.start());
    EXPECT_FALSE(server.start()) << "a second start would run a second set of threads";
    EXPECT_TRUE(fetch(port, "/quick").starts_with("HTTP/1.1 200"));
    server.stop();
    EXPECT_FALSE(RawConnection(port).isOpen()) << "nothing listens once stopped";
    server.stop(); // and again, as the destructor does
}

TEST(HttpServerLifecycleTest, StopWaitsForBlockingWorkUnderWay)
{
    std::atomic<bool> started{false};
    std::atomic<bool> finished{false};
    HttpServer::Routes routes;
    routes.add("/work", HttpServer::Work::Blocking, [&](const ServiceRequest&) {
        started = true;
        std::this_thread::sleep_for(300ms);
        finished = true;
        return ServiceReply::text(200, QStringLiteral("done"));
    });
    auto server = std::make_unique<HttpServer>(HttpServer::Limits{}, std::move(routes));
    const int port = server->listen("127.0.0.1", 0);
    ASSERT_GT(port, 0);
    ASSERT_TRUE(server->start());
    auto answer = std::async(std::launch::async, [port] { return fetch(port, "/work"); });
    while (!started)
        std::this_thread::sleep_for(5ms);
    server.reset(); // the destructor stops and joins
    EXPECT_TRUE(finished) << "the server went while its worker was still running";
    answer.get();
}

TEST(HttpServerLifecycleTest, WaitReturnsOnceAnotherThreadStops)
{
    HttpServer server(HttpServer::Limits{}, HttpServer::Routes{});
    ASSERT_GT(server.listen("127.0.0.1", 0), 0);
    ASSERT_TRUE(server.start());
    auto waited = std::async(std::launch::async, [&server] { server.wait(); });
    EXPECT_EQ(waited.wait_for(100ms), std::future_status::timeout) << "wait() returned early";
    server.stop();
    EXPECT_EQ(waited.wait_for(5s), std::future_status::ready);
}

} // namespace
