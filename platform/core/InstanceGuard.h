#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QLockFile>
#include <QLoggingCategory>
#include <QObject>
#include <QString>

#include <chrono>

class QLocalServer;
class QLocalSocket;

Q_DECLARE_LOGGING_CATEGORY(lcInstance)

// One running application per home folder, so that two windows never write
// the same settings files. The first start holds "<folder>/instance.lock"
// and answers later starts on a local socket named from the folder; a later
// start asks it to bring its window forward and ends without writing to the
// folder. A lock left by a process that has gone is taken over (QLockFile
// sees its process is dead); so is one whose holder does not answer in time,
// so that a hung window never keeps the application from starting.
class InstanceGuard : public QObject {
    Q_OBJECT

public:
    enum class Role {
        // This process holds the folder: it runs, and answers later starts
        // once listening.
        First,
        // The running instance took the request to raise its window: this
        // process ends.
        Raised,
        // The lock could not be had (the folder cannot be written, or a start
        // taking over at the same moment won): this process runs unguarded.
        Unguarded,
    };

    // How long a later start waits for the running instance to answer.
    static constexpr std::chrono::milliseconds kAnswerTimeout{3000};

    explicit InstanceGuard(QString folder, QObject* parent = nullptr);
    ~InstanceGuard() override;

    // Settles this process's role, waiting about answerTimeout (twice that
    // at worst, when taking over) for a running instance to answer. Needs no
    // application object. Makes the folder when missing; writes nothing else
    // in it unless this process takes the lock.
    Role claim(std::chrono::milliseconds answerTimeout = kAnswerTimeout);

    // For the holder of the lock: answers later starts from now on, on this
    // thread's event loop, until the application is about to quit. False
    // (logged) without the lock or when the socket cannot be opened; later
    // starts then take over once their wait is up.
    bool listen();

signals:
    // A later start asked for the window.
    void raiseRequested();

private:
    enum class Answer { Raised, None };

    // One request to the running instance, within deadline.
    Answer askToRaise(const QDeadlineTimer& deadline) const;
    // Removes the lock file when it still holds seenContents: the holder it
    // names did not answer. Two starts taking over at once remove it once.
    void removeUnansweredLock(const QByteArray& seenContents) const;
    void acceptRequests();
    void answer(QLocalSocket* socket);

    QString m_folder;
    QString m_serverName;
    QLockFile m_lock;
    QLocalServer* m_server = nullptr;
};
