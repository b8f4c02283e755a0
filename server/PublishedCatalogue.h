#pragma once

#include <QJsonArray>
#include <QString>

// What is published under the service's data folder: "catalogue.json" lists
// professions, regions and subjects exactly as the catalogue document does,
// each subject naming its archive under "banks/" instead of a link; the
// archives themselves are "banks/<dir1>_<dir2>.zip".
class PublishedCatalogue {
public:
    explicit PublishedCatalogue(QString dataFolder);

    struct Subject {
        QString profession;
        QString region;
        QString icon;
        QString name;
        QString dir1;
        QString dir2;
        QString version;
    };

    // Copies the archive in (beside, then renamed) and adds or replaces the
    // subject with the same folder name. An error text, empty on success.
    QString publish(const QString& archivePath, const Subject& subject);

    // The catalogue document with every subject's "downlink" on baseUrl.
    QJsonArray document(const QString& baseUrl) const;

    // Where the archive of that file name is published; empty when the name
    // could leave the banks folder.
    QString archivePath(const QString& fileName) const;
    // The published archive of that file name, opened for reading: a plain
    // file directly in the banks folder, never reached through a symbolic
    // link, whatever is swapped in meanwhile. -1 when there is none.
    int openArchive(const QString& fileName) const;

    static bool isPlainFileName(const QString& name);
    // Digits and dots ("1", "2.10"), at most kMaxVersionLength characters:
    // the application compares versions number by number and takes nothing else.
    static constexpr qsizetype kMaxVersionLength = 20;
    static bool isVersion(const QString& version);

private:
    QString indexPath() const;
    QJsonArray readIndex() const;

    QString m_dataFolder;
};
