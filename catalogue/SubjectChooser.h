#pragma once

#include "bank/DatabaseManager.h"
#include "catalogue/CatalogueRecords.h"
#include "catalogue/DownLoadModel.h"
#include "platform/core/Result.h"
#include "workspace/DBPathModel.h"

// What choosing a subject did.
enum class SubjectChoice {
    Current,     // its bank is in place and it is the current subject
    Downloading, // it is the current subject (no other bank was in use); its bank is on its way
    Waiting,     // its bank is on its way; the subject in use stays current until it is installed
};

// Choosing a subject: it is recorded in the user's settings as the current
// bank, the bank store switches to it, and its bank is downloaded when it is
// missing, cannot be read, or the catalogue offers a newer version than the
// installed one. A subject never downloaded here, chosen while another
// subject's bank is in use, waits for its bank instead: the subject in use
// stays current, so nothing stops working meanwhile, and the home screen
// switches once the bank is installed (takeWaitingSubject).
class SubjectChooser {
public:
    SubjectChooser(DBPathModel& settings, QString cachesFolder, DatabaseManager& manager,
                   DownLoadModel& downloads);

    // Fails, with words to show, when the subject's download cannot start.
    Result<SubjectChoice> chooseSubject(const KeMuDTO& subject);
    // Whether the subject has no bank on this device: using it takes a download.
    bool needsDownload(const KeMuDTO& subject) const;

    // Makes the subject that waited current once its bank is installed; its
    // name then, nothing while none waits or its bank is still on its way.
    static std::optional<QString> takeWaitingSubject(DBPathModel& settings,
                                                     const QString& cachesFolder,
                                                     DatabaseManager& manager);

    // A folder name from the catalogue names one folder in the caches folder.
    static bool isSafeFolderName(const QString& folderName);

private:
    // Whether a subject other than folder is current and has its bank here.
    bool anotherBankInUse(const QString& folder);

    DBPathModel& m_settings;
    QString m_cachesFolder;
    DatabaseManager& m_manager;
    DownLoadModel& m_downloads;
};
