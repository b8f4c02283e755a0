#pragma once

// The server's machinery, shared by HttpServer.cpp (accepting, threads) and
// HttpSession.cpp (one connection); nothing outside server/ includes it.
#include "server/ClientSlots.h"
#include "server/HttpServer.h"
#include "server/HttpTranslator.h"
#include "server/ServiceLog.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/thread_pool.hpp>

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace net = boost::asio;
using tcp = net::ip::tcp;

// Owns everything a connection uses; the pending handlers (and with them the
// sessions) go with the io_context, before the members declared above it.
struct HttpServer::Impl {
    Impl(Limits limits, Routes routes, std::optional<net::ip::address> trustedFront)
        : limits(limits), routes(std::move(routes)),
          largestBody(this->routes.largestBody(limits.maxBodyBytes)),
          translator(std::move(trustedFront)), clientSlots(limits.maxConnectionsPerAddress),
          logBudget(limits.logLinesPerSecond), ioc(std::max(1, limits.ioThreads)),
          workers(std::size_t(std::max(1, limits.workerThreads))), acceptor(ioc), signalSet(ioc),
          acceptorStrand(net::make_strand(ioc))
    {
    }

    void accept();
    // On the acceptor's strand: no more connections, and the I/O threads return.
    void shutdown();

    const Limits limits;
    const Routes routes;
    // What a request header may announce before its route is known.
    const std::size_t largestBody;
    const HttpTranslator translator;
    ClientSlots clientSlots;
    LogBudget logBudget;
    std::atomic<std::size_t> connections{0};
    std::atomic<std::size_t> queuedWork{0};
    std::mutex threadsMutex; // whoever joins the threads
    std::vector<std::thread> ioThreads;
    bool started = false;
    net::io_context ioc;
    net::thread_pool workers;
    tcp::acceptor acceptor;
    net::signal_set signalSet;
    // The acceptor is not safe to share between I/O threads: accepting and
    // shutting down take turns on this strand.
    net::strand<net::io_context::executor_type> acceptorStrand;
};

// Serves one accepted connection until it ends; slot is its client's place
// (none for a trusted front's connections).
void startHttpSession(tcp::socket socket, HttpServer::Impl* server, ClientSlots::Slot slot);
// "服务器繁忙，请稍后再试", the text of every busy reply.
const QString& busyText();
