#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class TestAuthority;

// nginx with deploy/nginx/orvane.conf.in filled in, in the foreground, as an
// unprivileged user when the tests run as root, serving TLS with the
// authority's server certificate (copies it owns).
class NginxProcess {
public:
    NginxProcess(int port, const TestAuthority& tls, const QString& dataFolder, const QString& api1,
                 const QString& api2);
    ~NginxProcess();

    // Whether nginx is on this machine (Debian package nginx-light).
    static bool isInstalled();
    bool isRunning() const { return m_running; }
    // Its error log so far: warnings and errors, one a line.
    QString errorLog() const;

private:
    QTemporaryDir m_prefix;
    QProcess m_process;
    int m_port;
    bool m_running = false;
};
