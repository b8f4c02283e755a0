#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A real orvane-server on 127.0.0.1 with a throwaway data folder, for the
// life of the object.
class ServerProcess {
public:
    // Serves dataFolder when given (a restarted service), else a folder of its own.
    explicit ServerProcess(const QStringList& extraArguments = {}, const QString& dataFolder = {});
    ~ServerProcess();

    bool isRunning() const { return !m_url.isEmpty(); }
    QString url() const { return m_url; }
    QString dataFolder() const { return m_dataFolder; }
    // Ends the service at once, as a crash would.
    void kill();
    // Starts it again after kill(), with the same arguments and data, on the
    // address it had (a front names it there); false when it did not start.
    bool restart();
    // Publishes a build of the app as the service's version answer, with a
    // download link nothing listens on.
    bool publishVersion(const QString& version) const;
    // Registers the account when it is new and signs it in: the session
    // token the service hands out, empty when it refused.
    QString sessionToken(const QString& account, const QString& password) const;

private:
    void start(const QString& listen);

    QTemporaryDir m_data;
    QString m_dataFolder;
    QStringList m_extraArguments;
    QProcess m_process;
    QString m_url;
    QString m_address; // HOST:PORT it listened on last
};

// Runs the event loop until the condition holds or the time is up.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 10000);
