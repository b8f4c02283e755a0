#include "tests/support/NginxProcess.h"

#include "tests/support/ServiceUser.h"
#include "tests/support/TestAuthority.h"

#include <QFile>
#include <QHostAddress>
#include <QTcpSocket>
#include <QThread>

#include <signal.h>

namespace {

const QString kNginx = QStringLiteral("/usr/sbin/nginx");

} // namespace

NginxProcess::NginxProcess(int port, const TestAuthority& tls, const QString& dataFolder,
                           const QString& api1, const QString& api2)
    : m_port(port)
{
    QFile::setPermissions(m_prefix.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                               QFile::ReadOther | QFile::ExeOther);
    const QString certificate = m_prefix.filePath(QStringLiteral("server.pem"));
    const QString key = m_prefix.filePath(QStringLiteral("server.key"));
    if (!QFile::copy(tls.certificateFile(), certificate) || !QFile::copy(tls.keyFile(), key))
        return;
    QFile templateFile(QStringLiteral(ORVANE_SOURCE_DIR "/deploy/nginx/orvane.conf.in"));
    if (!templateFile.open(QIODevice::ReadOnly))
        return;
    QString config = QString::fromUtf8(templateFile.readAll());
    config.replace(QStringLiteral("@LISTEN@"), QStringLiteral("127.0.0.1:%1").arg(m_port))
        .replace(QStringLiteral("@CERT@"), certificate)
        .replace(QStringLiteral("@KEY@"), key)
        .replace(QStringLiteral("@PREFIX@"), m_prefix.path())
        .replace(QStringLiteral("@DATA@"), dataFolder)
        .replace(QStringLiteral("@API_1@"), api1)
        .replace(QStringLiteral("@API_2@"), api2);
    QFile configFile(m_prefix.filePath(QStringLiteral("nginx.conf")));
    if (!configFile.open(QIODevice::WriteOnly))
        return;
    configFile.write(config.toUtf8());
    configFile.close();

    const std::optional<ServiceUser> user = ServiceUser::forServers({"nobody"});
    if (!user || !user->takeOver(m_prefix.path()) || !user->takeOver(certificate) ||
        !user->takeOver(key))
        return;
    m_process.setProgram(kNginx);
    m_process.setArguments({QStringLiteral("-p"), m_prefix.path(), QStringLiteral("-e"),
                            QStringLiteral("stderr"), QStringLiteral("-c"), configFile.fileName(),
                            QStringLiteral("-g"), QStringLiteral("daemon off;")});
    m_process.setProcessChannelMode(QProcess::ForwardedChannels);
    m_process.setChildProcessModifier(user->childSetup(SIGTERM));
    m_process.start();
    if (!m_process.waitForStarted(10000))
        return;
    for (int attempt = 0; attempt < 200; ++attempt) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, quint16(m_port));
        if (probe.waitForConnected(100)) {
            m_running = true;
            return;
        }
        if (m_process.state() != QProcess::Running)
            return;
        QThread::msleep(25);
    }
}

NginxProcess::~NginxProcess()
{
    m_process.terminate();
    if (!m_process.waitForFinished(5000))
        m_process.kill();
}

bool NginxProcess::isInstalled()
{
    return QFile::exists(kNginx);
}

QString NginxProcess::errorLog() const
{
    QFile log(m_prefix.filePath(QStringLiteral("error.log")));
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
}
