#include "server/HttpServer.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// Several I/O threads and workers serving clients that all ask at once, on
// kept-alive connections, each request counted against the client a trusted
// front names: the server's threads meet on every shared piece (the client
// slots, the work queue, the connection count). Each client must get its own
// answers back, in order; the ThreadSanitizer build watches the meetings.
TEST(HttpServerThreadsTest, ClientsAskingAtOnceEachGetTheirOwnAnswers)
{
    HttpServer::Limits limits;
    limits.ioThreads = 3;
    limits.workerThreads = 2;
    const auto echo = [](const char* kind) {
        return [kind](const ServiceRequest& request) {
            return ServiceReply::text(200, QString::fromLatin1(kind) + u' ' +
                                               request.param(QStringLiteral("n")) + u' ' +
                                               QString::fromStdString(request.remoteAddress));
        };
    };
    HttpServer::Routes routes;
    routes.add("/quick", HttpServer::Work::Quick, echo("quick"));
    routes.add("/work", HttpServer::Work::Blocking, echo("work"));
    HttpServer server(limits, std::move(routes), "127.0.0.1");
    const int port = server.listen("127.0.0.1", 0);
    ASSERT_GT(port, 0);
    ASSERT_TRUE(server.start());

    constexpr int kClients = 6;
    constexpr int kRequests = 20;
    std::vector<std::vector<std::string>> answers(kClients);
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
        clients.emplace_back([&, c] {
            httplib::Client client("127.0.0.1", port);
            client.set_keep_alive(true);
            const httplib::Headers from{{"X-Real-IP", "10.0.0." + std::to_string(c % 3)}};
            for (int r = 0; r < kRequests; ++r) {
                const std::string path = (r % 2 ? "/work?n=" : "/quick?n=") + std::to_string(r);
                const httplib::Result result = client.Get(path, from);
                answers[std::size_t(c)].push_back(result ? result->body : "no answer");
            }
        });
    }
    for (std::thread& client : clients)
        client.join();
    server.stop();

    for (int c = 0; c < kClients; ++c) {
        ASSERT_EQ(answers[std::size_t(c)].size(), std::size_t(kRequests));
        for (int r = 0; r < kRequests; ++r)
            EXPECT_EQ(answers[std::size_t(c)][std::size_t(r)],
                      std::string(r % 2 ? "work " : "quick ") + std::to_string(r) + " 10.0.0." +
                          std::to_string(c % 3))
                << "client " << c << ", request " << r;
    }
}

} // namespace
