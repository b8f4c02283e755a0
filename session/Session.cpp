/*
 * Builds a signed-in user's objects around one DatabaseManager and a store opened on first use,
 * wiring them with lambdas that read the session's state at each call instead of values fixed at
 * construction. The manager opens this account's own bank copy, made from the installed bank; the
 * recorder, the sync controller and the progress journal reach the store and subject only through
 * store() and subject(). end runs once and in order: sync stops, pending writes are waited for,
 * then the store and bank close, and the ended flag makes every later path and store lookup come
 * back empty.
 */
#include "session/Session.h"

#include "catalogue/DownLoadModel.h"
#include "sync/ProgressJournal.h"
#include "workspace/DataNotices.h"

#include <QFileInfo>

Session::Session(QString userName, Device device, QObject* parent)
    : QObject(parent), m_userName(std::move(userName)), m_device(std::move(device)),
      m_dbModel(m_userName, m_device.documentsFolder),
      // An ended session opens no bank: the path it asks for is empty.
      m_manager([this] { return m_ended ? QString() : DBPath(); }, m_device.bankPassphrase),
      m_recorder([this] { return store(); }, [this] { return subject(); }),
      m_sync([this] { return store(); }, [this] { return subject(); }, m_manager)
{
    // After end the copy source is empty too, so no new account copy is made from the installed
    // bank.
    m_manager.setCopySource([this] { return m_ended ? QString() : installedDBPath(); });
    // Every progress change the bank takes is queued for the account's other devices.
    m_manager.setQuestionFieldObservers([this]() -> QuestionFieldObserver {
        // The observer is made when the bank asks for it; with no store, or after end, changes are
        // not journalled.
        std::shared_ptr<UserStore> journal = store();
        if (!journal)
            return nullptr;
        return ProgressJournal::into(std::move(journal), subject());
    });
    if (m_device.downloads)
        m_device.downloads->setOpenBank(&m_manager);
}

Session::~Session()
{
    end();
}

std::optional<BankLocation> Session::location()
{
    const std::optional<QString> folder = m_dbModel.currentPath();
    // With no current folder there is no location, so every installed-bank path below comes back
    // empty.
    if (!folder || folder->isEmpty())
        return std::nullopt;
    return BankLocation(m_device.cachesFolder, *folder);
}

QString Session::downPath()
{
    const std::optional<BankLocation> bank = location();
    return bank ? bank->downPath() : QString();
}

QString Session::zipPath()
{
    const std::optional<BankLocation> bank = location();
    return bank ? bank->zipPath() : QString();
}

QString Session::DBPath()
{
    const QString folder = subject();
    // The account copy's path depends on the documents folder, user and subject only, never on the
    // caches folder.
    return folder.isEmpty()
               ? QString()
               : BankLocation::accountCopyPath(m_device.documentsFolder, m_userName, folder);
}

QString Session::installedDBPath()
{
    const std::optional<BankLocation> bank = location();
    return bank ? bank->DBPath() : QString();
}

QString Session::imgPath()
{
    const std::optional<BankLocation> bank = location();
    return bank ? bank->imgPath() : QString();
}

bool Session::hasDB()
{
    const std::optional<BankLocation> bank = location();
    // True when a folder is current and either the installed bank or this account's copy exists.
    return bank && (bank->hasDB() || QFileInfo(DBPath()).isFile());
}

QString Session::subject()
{
    return m_dbModel.currentPath().value_or(QString());
}

std::shared_ptr<UserStore> Session::store()
{
    if (m_ended)
        return nullptr;
    // The store is opened once per session; later calls hand out the same shared pointer.
    if (!m_store) {
        // A damaged store is kept aside and a fresh one started; the user is told where.
        UserStore::Recovered opened =
            UserStore::openOrRecover(UserStore::filePath(m_device.documentsFolder, m_userName));
        if (!opened.keptAside.isEmpty())
            DataNotices::post(UserStore::keptAsideNotice(opened.keptAside));
        m_store = std::move(opened.store);
    }
    return m_store;
}

std::unique_ptr<ExamModel> Session::makeRun(QObject* parent)
{
    auto run = std::make_unique<ExamModel>(m_manager, m_dbModel, parent);
    connect(run.get(), &ExamModel::answersConfirmed, &m_recorder, &AnswerRecorder::record);
    // A practice run over: what it changed goes to the other devices.
    connect(run.get(), &QObject::destroyed, &m_sync, &SyncController::syncNow);
    return run;
}

void Session::end()
{
    // end runs once; the destructor and signOut both call it.
    if (m_ended)
        return;
    m_ended = true;
    // Sync stops first so it no longer reads the store; the hand-in writer and recorder are then
    // waited for because they write through the bank and store; only then are the session's store
    // pointer dropped and the bank closed.
    m_sync.stop();
    m_paperWriter.waitForDone();
    m_recorder.waitForWritten();
    m_store.reset();
    m_manager.closeDataBase();
    // This undoes the setOpenBank made in the constructor.
    if (m_device.downloads)
        m_device.downloads->forgetOpenBank(&m_manager);
}

void Session::signOut()
{
    end();
    emit signedOut();
}
