#pragma once

#include <QString>
#include <QTemporaryDir>

// A certificate authority of the test's own and a server certificate it
// signed for 127.0.0.1 and localhost, made with the openssl command.
class TestAuthority {
public:
    TestAuthority();

    // Whether the openssl command is on this machine (Debian package openssl).
    static bool isInstalled();
    bool isReady() const { return m_ready; }
    QString problem() const { return m_problem; }
    QString caFile() const { return m_dir.filePath(QStringLiteral("ca.pem")); }
    QString certificateFile() const { return m_dir.filePath(QStringLiteral("server.pem")); }
    QString keyFile() const { return m_dir.filePath(QStringLiteral("server.key")); }

private:
    bool make();
    // One openssl command, its words split at spaces, in the authority's folder.
    bool run(const QString& command);

    QTemporaryDir m_dir;
    bool m_ready = false;
    QString m_problem;
};
