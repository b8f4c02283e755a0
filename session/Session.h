#pragma once

#include "bank/DatabaseManager.h"
#include "engine/ExamModel.h"
#include "engine/HandInWriter.h"
#include "prep/AnswerRecorder.h"
#include "prep/UserStore.h"
#include "sync/SyncController.h"
#include "workspace/BankLocation.h"
#include "workspace/DBPathModel.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class DownLoadModel;

// One signed-in user's world, made at sign-in and ended at sign-out: who
// they are, their settings file, the bank their settings make current (its
// paths and its manager), their own store, and the practice runs made on
// them. Screens are handed the session they work for; nothing reaches it
// through the process. Main thread.
class Session : public QObject {
    Q_OBJECT

public:
    // What a session takes from the device it runs on.
    struct Device {
        QString documentsFolder;
        QString cachesFolder;
        QByteArray bankPassphrase;
        // The device's downloads, told which bank this session has open; may be null.
        DownLoadModel* downloads = nullptr;
    };

    Session(QString userName, Device device, QObject* parent = nullptr);
    ~Session() override;

    const QString& userName() const { return m_userName; }
    DBPathModel& dbModel() { return m_dbModel; }
    DatabaseManager& databaseManager() { return m_manager; }
    // The device's downloads; null when the session was made without them.
    DownLoadModel* downloads() const { return m_device.downloads; }
    const QString& cachesFolder() const { return m_device.cachesFolder; }
    // What opens the device's banks, the installed ones included.
    const QByteArray& bankPassphrase() const { return m_device.bankPassphrase; }

    // Paths of the current bank; empty while no bank folder is current. The
    // folder, archive and pictures are the installed bank's (shared by the
    // device's accounts); DBPath() is this account's own copy, which the
    // session's manager opens, made from installedDBPath().
    QString downPath();
    QString zipPath();
    QString DBPath();
    QString installedDBPath();
    QString imgPath();
    // Whether there is a bank to practise on: installed, or this account's copy.
    bool hasDB();
    // The current bank folder, which is also the subject of the user's store; empty when none.
    QString subject();

    // The user's own store, opened on first use; nothing once the session has
    // ended or when the file cannot be opened.
    std::shared_ptr<UserStore> store();

    // A practice run of its own for one screen, on this session's bank and
    // settings; the answers confirmed in it go to the user's answer log.
    std::unique_ptr<ExamModel> makeRun(QObject* parent = nullptr);
    // Stores the exam room's handed-in papers; waited for when the session ends.
    HandInWriter& handInWriter() { return m_paperWriter; }
    // Answers confirmed in this session's runs reached the store.
    AnswerRecorder& answerRecorder() { return m_recorder; }
    // Keeps the account's progress the same on its other devices; idle until
    // the sign-in gives it the service and the token.
    SyncController& syncController() { return m_sync; }

    // Signing out: the answer log is written out, the store and the bank are
    // closed, and nothing opens them again for this session.
    void end();
    bool isEnded() const { return m_ended; }
    // The user chose to sign out: the session ends, then signedOut() is told.
    void signOut();

signals:
    void signedOut();

private:
    std::optional<BankLocation> location();

    QString m_userName;
    Device m_device;
    bool m_ended = false;
    DBPathModel m_dbModel;
    DatabaseManager m_manager;
    HandInWriter m_paperWriter{m_manager};
    std::shared_ptr<UserStore> m_store;
    AnswerRecorder m_recorder;
    // Declared last: it goes first, while the store and the bank are still there.
    SyncController m_sync;
};
