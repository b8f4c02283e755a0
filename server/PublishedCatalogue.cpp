#include "server/PublishedCatalogue.h"

#include "workspace/Digest.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>

#include <memory>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kBanks = QStringLiteral("banks");

QJsonObject findOrAdd(QJsonArray& list, const QString& key, const QString& value, QJsonObject fresh)
{
    for (const QJsonValue& item : list) {
        if (item.toObject().value(key).toString() == value)
            return item.toObject();
    }
    fresh.insert(key, value);
    return fresh;
}

void store(QJsonArray& list, const QString& key, const QJsonObject& item)
{
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list.at(i).toObject().value(key) == item.value(key)) {
            list.replace(i, item);
            return;
        }
    }
    list.append(item);
}

// Holds an exclusive lock on the data folder's "catalogue.lock" for its
// lifetime, so that publications, in this process or another, take turns.
class PublicationLock {
public:
    explicit PublicationLock(const QString& dataFolder)
    {
        const QByteArray path =
            QFile::encodeName(QDir(dataFolder).filePath(QStringLiteral("catalogue.lock")));
        m_descriptor = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_descriptor >= 0 && ::flock(m_descriptor, LOCK_EX) != 0) {
            ::close(m_descriptor);
            m_descriptor = -1;
        }
    }
    ~PublicationLock()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor); // releases the lock
    }
    PublicationLock(const PublicationLock&) = delete;
    PublicationLock& operator=(const PublicationLock&) = delete;
    bool isHeld() const { return m_descriptor >= 0; }

private:
    int m_descriptor = -1;
};

} // namespace

PublishedCatalogue::PublishedCatalogue(QString dataFolder) : m_dataFolder(std::move(dataFolder)) {}

QString PublishedCatalogue::indexPath() const
{
    return QDir(m_dataFolder).filePath(QStringLiteral("catalogue.json"));
}

QJsonArray PublishedCatalogue::readIndex() const
{
    QFile file(indexPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).array();
}

bool PublishedCatalogue::isPlainFileName(const QString& name)
{
    static const QRegularExpression plain(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_][A-Za-z0-9_.-]*")));
    return plain.match(name).hasMatch() && !name.contains(QStringLiteral(".."));
}

bool PublishedCatalogue::isVersion(const QString& version)
{
    static const QRegularExpression digitsAndDots(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9]+(\\.[0-9]+)*")));
    return version.size() <= kMaxVersionLength && digitsAndDots.match(version).hasMatch();
}

QString PublishedCatalogue::publish(const QString& archivePath, const Subject& subject)
{
    if (!isVersion(subject.version))
        return QStringLiteral("a version is digits and dots, at most %1 characters")
            .arg(kMaxVersionLength);
    const QString fileName = QStringLiteral("%1_%2.zip").arg(subject.dir1, subject.dir2);
    if (!isPlainFileName(fileName))
        return QStringLiteral("dir1 and dir2 may hold only letters, digits, '_', '-' and '.'");
    QFile source(archivePath);
    if (!source.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read %1").arg(archivePath);
    if (!QDir(m_dataFolder).mkpath(kBanks))
        return QStringLiteral("cannot write into %1").arg(m_dataFolder);
    const PublicationLock lock(m_dataFolder);
    if (!lock.isHeld())
        return QStringLiteral("cannot lock the catalogue in %1").arg(m_dataFolder);

    // Written beside and renamed: a download under way keeps its open file.
    QSaveFile copy(QDir(m_dataFolder).filePath(kBanks + u'/' + fileName));
    if (!copy.open(QIODevice::WriteOnly))
        return QStringLiteral("cannot write into %1").arg(m_dataFolder);
    Sha256Digest sha256;
    qint64 size = 0;
    while (!source.atEnd()) {
        const QByteArray block = source.read(1 << 20);
        if (block.isEmpty() || copy.write(block) != block.size())
            return QStringLiteral("cannot copy %1").arg(archivePath);
        sha256.update(block.constData(), block.size());
        size += block.size();
    }
    const QString digest = sha256.hex();
    if (digest.isEmpty())
        return QStringLiteral("cannot compute the digest of %1").arg(archivePath);
    if (!copy.commit())
        return QStringLiteral("cannot write into %1").arg(m_dataFolder);

    QJsonArray professions = readIndex();
    QJsonObject profession = findOrAdd(professions, QStringLiteral("name"), subject.profession, {});
    if (!subject.icon.isEmpty())
        profession.insert(QStringLiteral("imgType"), subject.icon);
    QJsonArray regions = profession.value(QStringLiteral("address")).toArray();
    QJsonObject region = findOrAdd(regions, QStringLiteral("DQname"), subject.region, {});
    QJsonArray subjects = region.value(QStringLiteral("subject")).toArray();
    QJsonObject entry{
        {QStringLiteral("Subname"), subject.name}, {QStringLiteral("ver"), subject.version},
        {QStringLiteral("dir1"), subject.dir1},    {QStringLiteral("dir2"), subject.dir2},
        {QStringLiteral("file"), fileName},        {QStringLiteral("size"), size},
        {QStringLiteral("sha256"), digest}};
    // One subject per folder name: a newer publication replaces the older one.
    for (qsizetype i = subjects.size() - 1; i >= 0; --i) {
        const QJsonObject old = subjects.at(i).toObject();
        if (old.value(QStringLiteral("file")).toString() == fileName)
            subjects.removeAt(i);
    }
    subjects.append(entry);
    region.insert(QStringLiteral("subject"), subjects);
    store(regions, QStringLiteral("DQname"), region);
    profession.insert(QStringLiteral("address"), regions);
    store(professions, QStringLiteral("name"), profession);

    QSaveFile index(indexPath());
    if (!index.open(QIODevice::WriteOnly))
        return QStringLiteral("cannot write %1").arg(indexPath());
    index.write(QJsonDocument(professions).toJson(QJsonDocument::Indented));
    return index.commit() ? QString() : QStringLiteral("cannot write %1").arg(indexPath());
}

QJsonArray PublishedCatalogue::document(const QString& baseUrl) const
{
    QJsonArray professions = readIndex();
    for (qsizetype p = 0; p < professions.size(); ++p) {
        QJsonObject profession = professions.at(p).toObject();
        QJsonArray regions = profession.value(QStringLiteral("address")).toArray();
        for (qsizetype r = 0; r < regions.size(); ++r) {
            QJsonObject region = regions.at(r).toObject();
            QJsonArray subjects = region.value(QStringLiteral("subject")).toArray();
            for (qsizetype s = 0; s < subjects.size(); ++s) {
                QJsonObject subject = subjects.at(s).toObject();
                const QString file = subject.take(QStringLiteral("file")).toString();
                subject.insert(QStringLiteral("downlink"),
                               baseUrl + QStringLiteral("/banks/") + file);
                subjects.replace(s, subject);
            }
            region.insert(QStringLiteral("subject"), subjects);
            regions.replace(r, region);
        }
        profession.insert(QStringLiteral("address"), regions);
        professions.replace(p, profession);
    }
    return professions;
}

QString PublishedCatalogue::archivePath(const QString& fileName) const
{
    if (!isPlainFileName(fileName))
        return QString();
    return QDir(m_dataFolder).filePath(kBanks + u'/' + fileName);
}

int PublishedCatalogue::openArchive(const QString& fileName) const
{
    if (!isPlainFileName(fileName))
        return -1;
    // Opened relative to the folder's own descriptor, without following a
    // link in the last step, then checked for what was actually opened: no
    // window between a check and the open for a link to be swapped in.
    const int folder = ::open(QFile::encodeName(QDir(m_dataFolder).filePath(kBanks)).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return -1;
    // Non-blocking: a FIFO put there must not hold the thread; it is refused below.
    const int file = ::openat(folder, QFile::encodeName(fileName).constData(),
                              O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    ::close(folder);
    struct stat info {};
    if (file >= 0 && (::fstat(file, &info) != 0 || !S_ISREG(info.st_mode))) {
        ::close(file);
        return -1;
    }
    return file;
}
