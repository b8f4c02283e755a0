#pragma once

#include "tests/support/ServiceUser.h"

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A private PostgreSQL server on 127.0.0.1 for the life of the object:
// Debian's server binaries, a throwaway data folder and socket folder, run as
// an unprivileged user when the tests run as root (the server refuses root).
class PostgresProcess {
public:
    PostgresProcess();
    ~PostgresProcess();
    PostgresProcess(const PostgresProcess&) = delete;
    PostgresProcess& operator=(const PostgresProcess&) = delete;

    bool isRunning() const { return !m_uri.isEmpty(); }
    // Why it is not running, for a skip message.
    QString problem() const { return m_problem; }
    // A new empty database on this server; its connection URI, or empty.
    QString createDatabase(const QString& name) const;

    // The one server of this test process, started on first use.
    static PostgresProcess& shared();

private:
    bool runAs(const QString& program, const QStringList& arguments, QString* output = nullptr);

    QTemporaryDir m_folder;
    QString m_binaries;
    QProcess m_server;
    QString m_uri;
    QString m_problem;
    int m_port = 0;
    ServiceUser m_user;
};
