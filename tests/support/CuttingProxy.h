#pragma once

#include <QString>

#include <memory>

// A TCP proxy on 127.0.0.1 in front of a server, for tests that need a broken
// download: each response goes through whole up to a set number of body bytes;
// one with more is cut there and its connection closed, as a dropped line
// would. Responses are told apart by their Content-Length, so nothing sent
// through it may be a HEAD request. Serves on a thread of its own, stopped and
// joined when the proxy goes.
class CuttingProxy {
public:
    // serverUrl: "http://127.0.0.1:PORT", as ServerProcess::url() gives it.
    CuttingProxy(const QString& serverUrl, qint64 cutAfterBodyBytes);
    ~CuttingProxy();
    CuttingProxy(const CuttingProxy&) = delete;
    CuttingProxy& operator=(const CuttingProxy&) = delete;

    bool isRunning() const { return !m_url.isEmpty(); }
    // Where clients connect instead of the server.
    QString url() const { return m_url; }

    struct Impl;

private:
    std::unique_ptr<Impl> d;
    QString m_url;
};
