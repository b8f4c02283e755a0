#include "workspace/DBPathModel.h"

#include "workspace/DataNotices.h"
#include "workspace/PropertyList.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSaveFile>

Q_LOGGING_CATEGORY(lcSettings, "orvane.settings")

namespace {

const QString kCurrentDBPath = QStringLiteral("currentdbpath");
const QString kDownPath = QStringLiteral("downpath");
const QString kDownSha256 = QStringLiteral("downsha256");
const QString kJsonString = QStringLiteral("jsonString");
const QString kWaitingSubject = QStringLiteral("waitingSubject");
const QString kFontSize = QStringLiteral("commonFontSize");
const QString kNightOn = QStringLiteral("isNightOn");
const QString kAnsweredOnly = QStringLiteral("answeredOnly");
const QString kReviewLimit = QStringLiteral("reviewLimit");
const QString kBanks = QStringLiteral("db");
const QString kDBName = QStringLiteral("DBname");
const QString kDBVersion = QStringLiteral("dbversion");
const QString kTypeSet = QStringLiteral("type_set");
const QString kCategorySet = QStringLiteral("category_set");
const QString kStudyRecord = QStringLiteral("catrgory"); // spelled so in every stored file
const QString kRecord = QStringLiteral("record");
const QString kName = QStringLiteral("name");

std::optional<QString> stringValue(const QVariantMap& map, const QString& key)
{
    const auto it = map.constFind(key);
    if (it == map.cend() || it->typeId() != QMetaType::QString)
        return std::nullopt;
    return it->toString();
}

std::optional<StringDictionary> stringDictionary(const std::optional<QVariant>& value)
{
    if (!value || value->typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    StringDictionary out;
    const QVariantMap map = value->toMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        out.insert(it.key(), it.value().toString());
    return out;
}

QVariantMap toVariantMap(const StringDictionary& dictionary)
{
    QVariantMap out;
    for (auto it = dictionary.cbegin(); it != dictionary.cend(); ++it)
        out.insert(it.key(), it.value());
    return out;
}

} // namespace

DBPathModel::DBPathModel(const QString& userName, const QString& documentsFolder)
    : m_filePath(settingsFilePath(documentsFolder, userName))
{
    if (!QFile::exists(m_filePath)) {
        QDir().mkpath(documentsFolder);
        saveKaoShi();
        return;
    }
    load();
}

void DBPathModel::load()
{
    QFile file(m_filePath);
    std::optional<QVariantMap> read;
    if (file.open(QIODevice::ReadOnly))
        read = PropertyList::parseDictionary(file.readAll());
    file.close();
    if (read) {
        m_ksDic = *read;
        return;
    }
    const QString stamp =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    QString aside = m_filePath;
    aside.replace(aside.size() - 6, 6, QStringLiteral(".unreadable-%1.plist").arg(stamp));
    if (QFile::rename(m_filePath, aside)) {
        qCWarning(lcSettings) << "settings file" << m_filePath << "could not be read; kept as"
                              << aside;
        DataNotices::post(QStringLiteral("设置文件已损坏，无法读取。原文件已原样保留在：\n%1\n"
                                         "设置已恢复为默认，请重新选择科目。")
                              .arg(QDir::toNativeSeparators(aside)));
    } else {
        m_writable = false;
        qCWarning(lcSettings) << "settings file" << m_filePath
                              << "could not be read nor kept aside; it is left alone";
        DataNotices::post(
            QStringLiteral("设置文件已损坏，无法读取，也无法另存。原文件未改动：\n%1\n"
                           "本次的设置更改不会保存。")
                .arg(QDir::toNativeSeparators(m_filePath)));
    }
}

QString DBPathModel::safeFileName(const QString& userName)
{
    QString out;
    out.reserve(userName.size());
    for (qsizetype i = 0; i < userName.size(); ++i) {
        const QChar c = userName.at(i);
        const char16_t u = c.unicode();
        const bool unsafe = u == u'%' || u == u'/' || u == u'\\' || u == u':' || u < 0x20 ||
                            u == 0x7f || (i == 0 && u == u'.');
        if (unsafe)
            out.append(QStringLiteral("%%1").arg(uint(u), 2, 16, QLatin1Char('0')).toUpper());
        else
            out.append(c);
    }
    return out;
}

QString DBPathModel::settingsFilePath(const QString& documentsFolder, const QString& userName)
{
    return QDir(documentsFolder).filePath(safeFileName(userName) + QStringLiteral(".plist"));
}

void DBPathModel::removeStaleTemporaries(const QString& documentsFolder)
{
    // A settings write goes to "<file>.XXXXXX" beside the file and is renamed into place.
    static const QRegularExpression temporary(QStringLiteral("\\.plist\\.[A-Za-z0-9]{6}\\z"));
    const QDir folder(documentsFolder);
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden)) {
        if (temporary.match(name).hasMatch() && QFile::remove(folder.filePath(name)))
            qCInfo(lcSettings) << "removed a stale temporary settings file" << name;
    }
}

bool DBPathModel::saveKaoShi()
{
    if (!m_writable)
        return false;
    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(PropertyList::serialize(m_ksDic));
    return file.commit();
}

// Another window of the same user may have saved since this one read the file:
// the change goes onto what the file holds now, under a lock, so that neither
// writes its stale copy over the other's keys.
bool DBPathModel::update(const QList<Change>& changes)
{
    const auto apply = [&changes](QVariantMap& tree) {
        for (const Change& change : changes)
            insertAt(tree, change.keyPath, change.value);
    };
    if (!m_writable) {
        apply(m_ksDic);
        return false;
    }
    QLockFile lock(m_filePath + QStringLiteral(".lock"));
    lock.setStaleLockTime(kStaleLockMs);
    const bool locked = lock.tryLock(kLockWaitMs);
    if (!locked)
        qCWarning(lcSettings) << "settings file" << m_filePath
                              << "stayed locked; writing without the other window's changes";
    QFile file(m_filePath);
    if (locked && file.open(QIODevice::ReadOnly)) {
        if (std::optional<QVariantMap> now = PropertyList::parseDictionary(file.readAll()))
            m_ksDic = std::move(*now);
    }
    file.close();
    apply(m_ksDic);
    return saveKaoShi();
}

void DBPathModel::insertAt(QVariantMap& tree, const QStringList& keyPath, const QVariant& value)
{
    if (keyPath.isEmpty())
        return;
    if (keyPath.size() == 1) {
        tree.insert(keyPath.first(), value);
        return;
    }
    // Copy-modify-store: each level is copied, changed and put back.
    QVariantMap child = tree.value(keyPath.first()).toMap();
    insertAt(child, keyPath.mid(1), value);
    tree.insert(keyPath.first(), child);
}

void DBPathModel::setTopLevel(const QString& key, const QString& value)
{
    update({{{key}, value}});
}

void DBPathModel::saveCurrentDBPath(const QString& folderName)
{
    m_currentPath = folderName;
    m_currentPathRead = true;
    setTopLevel(kCurrentDBPath, folderName);
}

void DBPathModel::saveDownPath(const QString& link, const QString& sha256)
{
    update({{{kDownSha256}, sha256}, {{kDownPath}, link}});
}

void DBPathModel::saveWaitingSubject(const StringDictionary& subject)
{
    update({{{kWaitingSubject}, toVariantMap(subject)}});
}

StringDictionary DBPathModel::waitingSubject() const
{
    return stringDictionary(m_ksDic.value(kWaitingSubject)).value_or(StringDictionary());
}

void DBPathModel::savejson(const QString& catalogueDocument)
{
    setTopLevel(kJsonString, catalogueDocument);
}

QString DBPathModel::savedJson() const
{
    return m_ksDic.value(kJsonString).toString();
}

void DBPathModel::saveFontSize(int size)
{
    setTopLevel(kFontSize, QString::number(size));
}

void DBPathModel::saveNightOn(bool on)
{
    setTopLevel(kNightOn, on ? QStringLiteral("1") : QStringLiteral("0"));
}

// The file is a text property list: every value is read back as a string.
DisplaySettings DBPathModel::displaySettings() const
{
    DisplaySettings settings;
    bool ok = false;
    const int size = stringValue(m_ksDic, kFontSize).value_or(QString()).toInt(&ok);
    if (ok && size >= DisplaySettings::kMinFontSize && size <= DisplaySettings::kMaxFontSize)
        settings.fontSize = size;
    settings.nightOn = stringValue(m_ksDic, kNightOn) == QStringLiteral("1");
    return settings;
}

void DBPathModel::saveAnsweredOnly(bool on)
{
    setTopLevel(kAnsweredOnly, on ? QStringLiteral("1") : QStringLiteral("0"));
}

bool DBPathModel::answeredOnly() const
{
    return stringValue(m_ksDic, kAnsweredOnly) == QStringLiteral("1");
}

void DBPathModel::saveReviewLimit(int questions)
{
    setTopLevel(kReviewLimit, QString::number(questions));
}

int DBPathModel::reviewLimit() const
{
    bool ok = false;
    const int questions = stringValue(m_ksDic, kReviewLimit).value_or(QString()).toInt(&ok);
    return ok && questions >= ReviewLimit::kLeast && questions <= ReviewLimit::kMost
               ? questions
               : ReviewLimit::kDefault;
}

void DBPathModel::setInBank(const QString& folderName, const QString& key, const QVariant& value)
{
    update({{{kBanks, folderName, key}, value}});
}

void DBPathModel::saveDBName(const QString& name)
{
    if (const std::optional<QString> folder = currentPath())
        setInBank(*folder, kDBName, name);
}

void DBPathModel::saveTypeSet(const StringDictionary& countsByTypeId)
{
    if (const std::optional<QString> folder = currentPath())
        setInBank(*folder, kTypeSet, toVariantMap(countsByTypeId));
}

void DBPathModel::saveCategorySet(const StringDictionary& usedByChapterId)
{
    if (const std::optional<QString> folder = currentPath())
        setInBank(*folder, kCategorySet, toVariantMap(usedByChapterId));
}

void DBPathModel::saveDBVersion(const QString& folderName, const QString& version)
{
    setInBank(folderName, kDBVersion, version);
}

void DBPathModel::saveCategory(const QString& chapterId, const QString& position,
                               const QString& chapterName)
{
    const std::optional<QString> folder = currentPath();
    if (!folder)
        return;
    const QStringList entry = {kBanks, *folder, kStudyRecord, chapterId};
    update({{entry + QStringList{kRecord}, position}, {entry + QStringList{kName}, chapterName}});
}

std::optional<QString> DBPathModel::currentPath()
{
    if (!m_currentPathRead) {
        m_currentPath = stringValue(m_ksDic, kCurrentDBPath);
        m_currentPathRead = true;
    }
    return m_currentPath;
}

std::optional<QString> DBPathModel::downPath() const
{
    return stringValue(m_ksDic, kDownPath);
}

std::optional<QString> DBPathModel::downSha256() const
{
    return stringValue(m_ksDic, kDownSha256);
}

std::optional<QVariant> DBPathModel::bankValue(const QString& folderName, const QString& key) const
{
    const QVariant banks = m_ksDic.value(kBanks);
    if (banks.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariant bank = banks.toMap().value(folderName);
    if (bank.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap entry = bank.toMap();
    const auto it = entry.constFind(key);
    if (it == entry.cend())
        return std::nullopt;
    return *it;
}

std::optional<QVariant> DBPathModel::currentBankValue(const QString& key)
{
    const std::optional<QString> folder = currentPath();
    if (!folder)
        return std::nullopt;
    return bankValue(*folder, key);
}

std::optional<QString> DBPathModel::dbVersion(const QString& folderName) const
{
    const std::optional<QVariant> value = bankValue(folderName, kDBVersion);
    if (!value || value->typeId() != QMetaType::QString)
        return std::nullopt;
    return value->toString();
}

std::optional<QString> DBPathModel::currentDBVersion()
{
    const std::optional<QString> folder = currentPath();
    return folder ? dbVersion(*folder) : std::nullopt;
}

std::optional<QString> DBPathModel::categoryName()
{
    const std::optional<QVariant> value = currentBankValue(kDBName);
    if (!value || value->typeId() != QMetaType::QString)
        return std::nullopt;
    return value->toString();
}

std::optional<StringDictionary> DBPathModel::typeSetDic()
{
    return stringDictionary(currentBankValue(kTypeSet));
}

std::optional<StringDictionary> DBPathModel::categoryDic()
{
    return stringDictionary(currentBankValue(kCategorySet));
}

QString DBPathModel::categoryRecordId(const QString& chapterId)
{
    const QString fallback = QStringLiteral("1");
    const std::optional<QVariant> records = currentBankValue(kStudyRecord);
    if (!records)
        return fallback;
    const QString position = records->toMap().value(chapterId).toMap().value(kRecord).toString();
    return position.isEmpty() ? fallback : position;
}
