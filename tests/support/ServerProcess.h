#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A real orvane-server on 127.0.0.1 with a throwaway data folder, for the
// life of the object.
class ServerProcess {
public:
    explicit ServerProcess(const QStringList& extraArguments = {});
    ~ServerProcess();

    bool isRunning() const { return !m_url.isEmpty(); }
    QString url() const { return m_url; }
    QString dataFolder() const { return m_data.path(); }

private:
    QTemporaryDir m_data;
    QProcess m_process;
    QString m_url;
};

// Runs the event loop until the condition holds or the time is up.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 10000);
