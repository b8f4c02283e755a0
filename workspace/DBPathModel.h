#pragma once

#include "workspace/DisplaySettings.h"
#include "workspace/ReviewLimit.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

using StringDictionary = QMap<QString, QString>;

// One user's settings file: the current subject, the download address, the
// cached catalogue, the display settings and, per bank folder, the bank's name and version, the
// mock paper settings and the study record. Every change is made on the file as it is now (another
// window of the same user may have saved since) and the whole tree written back; a failed write
// leaves the previous file whole.
class DBPathModel {
public:
    // Fixes the file "<documents>/<userName>.plist", creates it empty when it is
    // missing, and loads it. A file that cannot be read is never overwritten:
    // it is kept aside as "<userName>.unreadable-<date and time>.plist" (and
    // logged), and the user starts from an empty dictionary.
    DBPathModel(const QString& userName, const QString& documentsFolder);

    // The user's file, named after the user. Plain names are used as they are;
    // "%", separators, control characters and a leading "." are written as
    // %XX, so that no name reaches outside the folder or names another file.
    static QString settingsFilePath(const QString& documentsFolder, const QString& userName);
    static QString safeFileName(const QString& userName);

    // Removes the temporary files a write killed midway left behind.
    static void removeStaleTemporaries(const QString& documentsFolder);

    QString filePath() const { return m_filePath; }
    const QVariantMap& ksDic() const { return m_ksDic; }

    // Writes the whole dictionary to the file. False when the file could not be written.
    bool saveKaoShi();

    void saveCurrentDBPath(const QString& folderName);
    // The link, and the archive's digest from the catalogue (empty when it
    // gives none), so that a download started again later is checked too.
    void saveDownPath(const QString& link, const QString& sha256 = {});
    // A subject chosen while another was in use, kept until its bank is
    // installed: what making it current takes (its folder, name, link,
    // digest and version). Empty when none waits; saving an empty one forgets it.
    void saveWaitingSubject(const StringDictionary& subject);
    StringDictionary waitingSubject() const;
    void savejson(const QString& catalogueDocument);
    // The catalogue reply savejson() kept last; empty when none was.
    QString savedJson() const;

    // The user's font size and night mode, each written as it changes.
    void saveFontSize(int size);
    void saveNightOn(bool on);
    // What is stored; a value missing, out of range or unreadable is the default.
    DisplaySettings displaySettings() const;
    // Whether only questions the user answered are marked (off unless chosen):
    // a question shown or handed in unanswered then counts nowhere.
    void saveAnsweredOnly(bool on);
    bool answeredOnly() const;
    // The most questions one review takes (ReviewLimit); a value missing, out
    // of range or unreadable is the default.
    void saveReviewLimit(int questions);
    int reviewLimit() const;

    // Per-bank writers: the first three store into the current bank folder's
    // entry and do nothing while no bank folder is current.
    void saveDBName(const QString& name);
    void saveTypeSet(const StringDictionary& countsByTypeId);
    void saveCategorySet(const StringDictionary& usedByChapterId);
    void saveDBVersion(const QString& folderName, const QString& version);
    void saveCategory(const QString& chapterId, const QString& position,
                      const QString& chapterName);

    std::optional<QString> currentPath();
    std::optional<QString> downPath() const;
    std::optional<QString> downSha256() const;
    std::optional<QString> dbVersion(const QString& folderName) const;
    std::optional<QString> currentDBVersion();
    std::optional<QString> categoryName();
    std::optional<StringDictionary> typeSetDic();
    std::optional<StringDictionary> categoryDic();
    // The stored position in a chapter; "1" when there is none.
    QString categoryRecordId(const QString& chapterId);

private:
    // A value and where it goes in the tree ("db", folder, key, ...).
    struct Change {
        QStringList keyPath;
        QVariant value;
    };
    // How long a write waits for another window's write, and when a lock
    // left by a killed process counts as stale.
    static constexpr int kLockWaitMs = 2000;
    static constexpr int kStaleLockMs = 10000;

    // Rereads the file, applies the changes to it and writes it back.
    bool update(const QList<Change>& changes);
    static void insertAt(QVariantMap& tree, const QStringList& keyPath, const QVariant& value);
    void setTopLevel(const QString& key, const QString& value);
    void setInBank(const QString& folderName, const QString& key, const QVariant& value);
    std::optional<QVariant> bankValue(const QString& folderName, const QString& key) const;
    std::optional<QVariant> currentBankValue(const QString& key);

    void load();

    QString m_filePath;
    bool m_writable = true; // false when an unreadable file could not be kept aside
    QVariantMap m_ksDic;
    std::optional<QString> m_currentPath;
    bool m_currentPathRead = false;
};
