#pragma once

// The server's machinery, shared by HttpServer.cpp (accepting) and
// HttpSession.cpp (one connection); nothing outside server/ includes it.
#include "server/ClientSlots.h"
#include "server/HttpServer.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/thread_pool.hpp>

#include <atomic>
#include <optional>
#include <string>
#include <vector>

namespace net = boost::asio;
using tcp = net::ip::tcp;

struct HttpRoute {
    std::string path;
    bool prefix = false;
    HttpServer::Work work = HttpServer::Work::Quick;
    HttpServer::Handler handler;
    HttpServer::Gate gate;
};

// Owns everything a connection uses; the pending handlers (and with them the
// sessions) go with the io_context, before the members declared above it.
struct HttpServer::Impl {
    explicit Impl(Limits limits)
        : limits(limits), clientSlots(limits.maxConnectionsPerAddress),
          ioc(std::max(1, limits.ioThreads)),
          workers(std::size_t(std::max(1, limits.workerThreads))), acceptor(ioc), signalSet(ioc)
    {
    }

    const HttpRoute* find(const std::string& path) const
    {
        for (const HttpRoute& route : routes) {
            if (route.prefix ? path.starts_with(route.path) : path == route.path)
                return &route;
        }
        return nullptr;
    }

    void accept();

    Limits limits;
    ClientSlots clientSlots;
    std::vector<HttpRoute> routes;
    std::optional<net::ip::address> trustedProxy;
    std::atomic<std::size_t> connections{0};
    std::atomic<std::size_t> queuedWork{0};
    net::io_context ioc;
    net::thread_pool workers;
    tcp::acceptor acceptor;
    net::signal_set signalSet;
};

// Serves one accepted connection until it ends; slot is its client's place
// (none for a trusted front's connections).
void startHttpSession(tcp::socket socket, HttpServer::Impl* server, ClientSlots::Slot slot);
// "服务器繁忙，请稍后再试", the text of every busy reply.
const QString& busyText();
