/*
 * Runs the server executable as a child process with a listen address and data folder. It reads
 * the URL printed on the first line and keeps its host:port, so restart() can listen there again.
 * isRunning() rests on m_url, which start sets only once that line arrives and kill() clears. It
 * also writes version.json into the data folder and gets tokens through the register and login
 * endpoints. waitUntil spins the event loop while tests wait.
 */
#include "tests/support/ServerProcess.h"

#include "workspace/Digest.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <QUrl>

#include <httplib.h>

#include <csignal>
#include <sys/prctl.h>

ServerProcess::ServerProcess(const QStringList& extraArguments, const QString& dataFolder)
    : m_dataFolder(dataFolder.isEmpty() ? m_data.path() : dataFolder),
      m_extraArguments(extraArguments)
{
    // Port 0 lets the system choose; the port chosen comes back in the first output line.
    start(QStringLiteral("127.0.0.1:0"));
}

void ServerProcess::start(const QString& listen)
{
    m_process.setProgram(QStringLiteral(ORVANE_SERVER_EXE));
    m_process.setArguments(
        QStringList{QStringLiteral("--listen"), listen, QStringLiteral("--data"), m_dataFolder} +
        m_extraArguments);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The service goes with the test process, even when that one crashes.
    m_process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_process.start();
    if (!m_process.waitForStarted(10000))
        return;
    // The first line names the address listened on.
    QDeadlineTimer deadline(10000);
    // Waits up to ten seconds, in 100 ms slices, for a whole line; a partial line keeps it
    // waiting.
    while (!m_process.canReadLine() && !deadline.hasExpired())
        m_process.waitForReadyRead(100);
    const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
    const QString prefix = QStringLiteral("listening on ");
    // Any other first line leaves m_url empty, so isRunning() is false even if the process still
    // runs.
    if (!line.startsWith(prefix))
        return;
    m_url = line.mid(prefix.size());
    const QUrl url(m_url);
    m_address = QStringLiteral("%1:%2").arg(url.host()).arg(url.port());
}

bool ServerProcess::restart()
{
    // Restarting needs a kill() first (m_url empty) and an address reported by an earlier start.
    if (isRunning() || m_address.isEmpty())
        return false;
    start(m_address);
    return isRunning();
}

void ServerProcess::kill()
{
    m_process.kill();
    m_process.waitForFinished(5000);
    m_url.clear();
}

ServerProcess::~ServerProcess()
{
    // SIGTERM first so the server can shut down on its own, then SIGKILL after five seconds.
    m_process.terminate();
    if (!m_process.waitForFinished(5000))
        m_process.kill();
}

bool waitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        // Up to 20 ms of events, then a 5 ms sleep, so the condition is checked roughly every 5 to
        // 25 ms.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

bool ServerProcess::publishVersion(const QString& version) const
{
    QFile file(QDir(m_dataFolder).filePath(QStringLiteral("version.json")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // True when any bytes were written; the version fills both places in the text.
    return file.write(QStringLiteral(
                          R"({"version": "%1", "downloadURL": "http://127.0.0.1:9/Orvane-%1.deb"})")
                          .arg(version)
                          .toUtf8()) > 0;
}

QString ServerProcess::sessionToken(const QString& account, const QString& password) const
{
    const QUrl url(m_url);
    httplib::Client client(url.host().toStdString(), url.port());
    // The password is sent as its md5HexDigest, in the md5 parameter of both requests.
    const QString md5 = md5HexDigest(password);
    const QString query = QStringLiteral("account=%1&md5=%2").arg(account, md5);
    // The register reply is not checked; only the login reply decides the result.
    client.Get(QStringLiteral("/mobile/register.php?command=register&%1&name=&phone=&qq=")
                   .arg(query)
                   .toStdString());
    const auto login = client.Get(
        QStringLiteral("/mobile/register.php?command=login&%1").arg(query).toStdString());
    // No reply at all, as when the connection fails, gives an empty token.
    if (!login)
        return {};
    // The reply is an array holding one object.
    const QByteArray body = QByteArray::fromStdString(login->body);
    // From [{"token":"abc"}] this takes {"token":"abc"}; invalid JSON or a missing token gives an
    // empty string.
    const qsizetype open = body.indexOf('{');
    const qsizetype close = body.lastIndexOf('}');
    if (open < 0 || close < open)
        return {};
    return QJsonDocument::fromJson(body.mid(open, close - open + 1))
        .object()
        .value(QStringLiteral("token"))
        .toString();
}
