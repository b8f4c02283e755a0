#pragma once

#include "bank/DatabaseManager.h"
#include "catalogue/CatalogueRecords.h"
#include "catalogue/DownLoadModel.h"
#include "platform/core/Result.h"
#include "workspace/DBPathModel.h"

// Choosing a subject: it is recorded in the user's settings as the current
// bank, the bank store switches to it, and its bank is downloaded when it is
// missing, cannot be read, or the catalogue offers a newer version than the
// installed one.
class SubjectChooser {
public:
    SubjectChooser(DBPathModel& settings, QString cachesFolder, DatabaseManager& manager,
                   DownLoadModel& downloads);

    // Fails, with words to show, when the subject's download cannot start.
    Result<> chooseSubject(const KeMuDTO& subject);

    // A folder name from the catalogue names one folder in the caches folder.
    static bool isSafeFolderName(const QString& folderName);

private:
    DBPathModel& m_settings;
    QString m_cachesFolder;
    DatabaseManager& m_manager;
    DownLoadModel& m_downloads;
};
