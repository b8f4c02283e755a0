#pragma once

#include "server/ServiceMessages.h"

#include <chrono>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// An asynchronous HTTP/1.1 server (Boost.Beast): every connection has its
// own deadline, so slow or idle clients hold a socket and nothing else.
// Quick routes answer on the I/O threads; blocking ones (password hashing,
// database writes) run on a separate worker pool whose queue is bounded, so
// a flood of them never stalls the quick ones. Its life: made with its
// routes, listen(), start(), then stop() (or wait() for a stop signal).
class HttpServer {
public:
    struct Limits {
        std::size_t maxConnections = 1024;
        // Connections one client address may hold at once (the client a
        // trusted front names counts per request).
        std::size_t maxConnectionsPerAddress = 32;
        std::size_t maxHeaderBytes = 8 * 1024;
        std::size_t maxHeaderCount = 64;
        std::size_t maxBodyBytes = 16 * 1024;
        // From the first byte awaited to the last byte of the request: a
        // client that trickles its headers is cut off here.
        std::chrono::milliseconds requestDeadline{10000};
        // A write that makes no progress for this long ends the connection.
        std::chrono::milliseconds stalledWrite{30000};
        std::size_t maxQueuedBlockingWork = 4096;
        // Lines a second about refused, timed-out and broken connections.
        int logLinesPerSecond = 20;
        int ioThreads = 1;
        int workerThreads = 1;
    };
    enum class Work { Quick, Blocking };
    using Handler = std::function<ServiceReply(const ServiceRequest&)>;
    // Decided on the I/O thread before a request's work is queued: a refusal
    // is sent at once, costing no worker; a delay holds the request first.
    struct Admission {
        std::optional<ServiceReply> refusal;
        std::chrono::milliseconds delay{0};
    };
    using Gate = std::function<Admission(const ServiceRequest&)>;

    enum class Method { Get, Post };
    struct Route {
        std::string path;
        bool prefix = false;
        Work work = Work::Quick;
        Handler handler;
        Gate gate;
        Method method = Method::Get;
        // A POST route's largest body; others take Limits::maxBodyBytes.
        std::size_t maxBodyBytes = 0;
    };
    // The paths a server answers, complete before the server is made: a
    // serving server's table never changes under its connections.
    class Routes {
    public:
        // Exact paths; GET, and HEAD answered as GET without the body.
        void add(std::string path, Work work, Handler handler, Gate gate = {});
        // Exact paths taking POST with a body of up to maxBodyBytes.
        void addPost(std::string path, Work work, std::size_t maxBodyBytes, Handler handler,
                     Gate gate = {});
        // Every path that starts with prefix.
        void addPrefix(std::string prefix, Work work, Handler handler);
        // The first route added that matches the path and method (HEAD as
        // GET); null when none does.
        const Route* find(std::string_view path, Method method) const;
        // Whether any route, of any method, matches the path.
        bool knows(std::string_view path) const;
        // "GET, HEAD", "POST" or both: what the path takes, for a 405's Allow.
        std::string allowedMethods(std::string_view path) const;
        // The largest body any route takes, at least fallback.
        std::size_t largestBody(std::size_t fallback) const;

    private:
        std::vector<Route> m_routes;
    };

    // Requests from trustedFront (a front such as nginx; an IP address, or
    // empty for none) name their client in "X-Real-IP"; everyone else is
    // known by the connection's address.
    HttpServer(Limits limits, Routes routes, const std::string& trustedFront = {});
    // Stops and joins, as stop() does.
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds and listens; port 0 picks a free one. The port, or -1.
    int listen(const std::string& host, int port);
    // Any of these signals stops the server; wait() then returns.
    void stopOnSignals(std::initializer_list<int> stopSignals);
    // Serves on the server's own I/O threads and returns at once. False when
    // it is not listening, or was started before (a server starts once).
    bool start();
    // Blocks until the server has stopped (a signal, or stop() on another
    // thread) and its threads are joined; in-flight blocking work finishes
    // first.
    void wait();
    // Stops accepting, drops the connections and joins every thread of the
    // server, as wait() does. From any thread but the server's own: never
    // from a route handler.
    void stop();

    // Default thread counts for this machine: on two cores one of each, so
    // hashing never takes the core the quick routes answer on.
    static Limits defaultLimits();
    // Open files the limits need: a socket and an archive per connection,
    // and room for the databases, logs and listening sockets besides.
    static std::size_t filesNeeded(const Limits& limits);
    // The connections that fit in this many open files.
    static std::size_t connectionsFitting(std::size_t openFiles);

    // The connection machinery, kept in the source file.
    struct Impl;

private:
    std::unique_ptr<Impl> d;
};
