#include "platform/core/InstanceGuard.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

#include <thread>

Q_LOGGING_CATEGORY(lcInstance, "orvane.instance")

namespace {

constexpr char kLockFileName[] = "instance.lock";
// The whole conversation: a later start asks, the running one answers.
constexpr char kRaiseRequest[] = "raise\n";
constexpr char kRaisedAnswer[] = "raised\n";
constexpr qint64 kLongestRequest = 64;
// Between attempts to reach an instance that is not listening yet.
constexpr std::chrono::milliseconds kRetryPause{50};

// Local socket paths are short (108 bytes on Linux) and a home folder's path
// may be long: the name is a hash of the folder's path.
QString serverNameFor(const QString& folder)
{
    QString path = QFileInfo(folder).canonicalFilePath();
    if (path.isEmpty())
        path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    const QByteArray digest = QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256);
    return QStringLiteral("orvane-") + QString::fromLatin1(digest.toHex().left(24));
}

QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

InstanceGuard::InstanceGuard(QString folder, QObject* parent)
    : QObject(parent), m_folder(std::move(folder)),
      m_lock(QDir(m_folder).filePath(QLatin1String(kLockFileName)))
{
    // The lock lives as long as the application: only a dead holder makes it
    // stale, never its age.
    m_lock.setStaleLockTime(0);
}

InstanceGuard::~InstanceGuard() = default;

InstanceGuard::Role InstanceGuard::claim(std::chrono::milliseconds answerTimeout)
{
    QDir().mkpath(m_folder);
    m_serverName = serverNameFor(m_folder);
    QDeadlineTimer deadline(answerTimeout);
    QByteArray seenContents;
    bool tookOver = false;
    for (;;) {
        if (m_lock.tryLock(0))
            return Role::First;
        if (m_lock.error() != QLockFile::LockFailedError) {
            qCWarning(lcInstance, "cannot take %ls: starting without looking for a running Orvane",
                      qUtf16Printable(m_lock.fileName()));
            return Role::Unguarded;
        }
        if (seenContents.isEmpty())
            seenContents = contentsOf(m_lock.fileName());
        if (askToRaise(deadline) == Answer::Raised) {
            qCInfo(lcInstance, "Orvane is already running on %ls: asked it to raise its window",
                   qUtf16Printable(m_folder));
            return Role::Raised;
        }
        if (!deadline.hasExpired()) {
            // Not listening yet (still starting), or ending: try again.
            std::this_thread::sleep_for(kRetryPause);
            continue;
        }
        if (tookOver) {
            qCWarning(lcInstance,
                      "another start took %ls at the same moment and does not answer either: "
                      "starting without the lock",
                      qUtf16Printable(m_lock.fileName()));
            return Role::Unguarded;
        }
        qint64 holder = 0;
        m_lock.getLockInfo(&holder, nullptr, nullptr);
        qCWarning(lcInstance,
                  "the Orvane holding %ls (process %lld) did not answer within %lld ms: "
                  "taking its place",
                  qUtf16Printable(m_lock.fileName()), holder,
                  static_cast<long long>(answerTimeout.count()));
        removeUnansweredLock(seenContents);
        tookOver = true;
        seenContents.clear();
        deadline = QDeadlineTimer(answerTimeout);
    }
}

InstanceGuard::Answer InstanceGuard::askToRaise(const QDeadlineTimer& deadline) const
{
    // The blocking calls need no event loop, so this works before the
    // application object is made.
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return Answer::None;
    socket.write(kRaiseRequest);
    if (socket.bytesToWrite() > 0 && !socket.waitForBytesWritten(int(deadline.remainingTime())))
        return Answer::None;
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(int(deadline.remainingTime())))
            return Answer::None;
    }
    return socket.readLine() == kRaisedAnswer ? Answer::Raised : Answer::None;
}

void InstanceGuard::removeUnansweredLock(const QByteArray& seenContents) const
{
    // The same companion lock QLockFile takes to remove a stale lock.
    QLockFile removal(m_lock.fileName() + QStringLiteral(".rmlock"));
    if (!removal.tryLock(0))
        return;
    // Unless a new holder has come meanwhile.
    if (contentsOf(m_lock.fileName()) == seenContents)
        QFile::remove(m_lock.fileName());
}

bool InstanceGuard::listen()
{
    if (!m_lock.isLocked())
        return false;
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // What a process killed while holding the lock left behind; only the
    // holder may remove it.
    QLocalServer::removeServer(m_serverName);
    if (!m_server->listen(m_serverName)) {
        qCWarning(lcInstance, "cannot answer later starts on %ls: %ls",
                  qUtf16Printable(m_serverName), qUtf16Printable(m_server->errorString()));
        delete m_server;
        m_server = nullptr;
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, &InstanceGuard::acceptRequests);
    // The socket closes while the event loop still runs; the lock stays until
    // this object goes, after everything the application writes at its end.
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, m_server, &QLocalServer::close);
    return true;
}

void InstanceGuard::acceptRequests()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { answer(socket); });
    }
}

void InstanceGuard::answer(QLocalSocket* socket)
{
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > kLongestRequest)
            socket->abort();
        return;
    }
    if (socket->readLine(kLongestRequest) != kRaiseRequest) {
        socket->abort();
        return;
    }
    socket->write(kRaisedAnswer);
    socket->disconnectFromServer();
    emit raiseRequested();
}
