// A damaged store is kept aside, never deleted, and a fresh one takes its place.
#include "prep/UserStore.h"

#include "bank/SqlConnection.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcStore)

namespace {

// What SQLite keeps beside the file; a journal left beside a fresh store
// would be played into it.
const QStringList& companions()
{
    static const QStringList suffixes = {QStringLiteral("-journal"), QStringLiteral("-wal"),
                                         QStringLiteral("-shm")};
    return suffixes;
}

QString asideName(const QString& path)
{
    const QString stamp =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    QString aside = path;
    if (aside.endsWith(QStringLiteral(".sqlite")))
        aside.chop(int(QStringLiteral(".sqlite").size()));
    return aside + QStringLiteral(".unreadable-%1.sqlite").arg(stamp);
}

// The file and its companions under the new name; empty when the file could not be moved.
QString keepAside(const QString& path)
{
    const QString aside = asideName(path);
    if (!QFile::rename(path, aside)) {
        qCWarning(lcStore) << "damaged store" << path << "could not be kept aside; left alone";
        return {};
    }
    for (const QString& suffix : companions()) {
        if (QFileInfo::exists(path + suffix) && !QFile::rename(path + suffix, aside + suffix))
            qCWarning(lcStore) << "could not keep" << path + suffix << "beside" << aside;
    }
    qCWarning(lcStore) << "damaged store" << path << "kept as" << aside;
    return aside;
}

} // namespace

UserStore::Recovered UserStore::openOrRecover(const QString& path)
{
    Refusal refusal = Refusal::None;
    std::unique_ptr<UserStore> store = open(path, refusal);
    if (store || refusal != Refusal::Damaged)
        return {std::move(store), {}};
    const QString aside = keepAside(path);
    if (aside.isEmpty())
        return {};
    return {open(path), aside};
}

QString UserStore::keptAsideNotice(const QString& keptAside)
{
    return QStringLiteral("备考记录文件已损坏，无法读取。原文件已原样保留在：\n%1\n"
                          "已新建备考记录，此后的试卷、答题和复习照常保存。")
        .arg(QDir::toNativeSeparators(keptAside));
}

bool UserStore::holdsAllItsPages()
{
    // Read under a shared lock, so that no other process is halfway through
    // growing the file while it is measured.
    if (!m_db->executeUpdate(QStringLiteral("begin")))
        return true;
    std::optional<ResultSet> read =
        m_db->executeQuery(QStringLiteral("select count(*) from sqlite_master"));
    const bool locked = read && read->next();
    read.reset();
    qint64 pages = 0;
    qint64 pageSize = 0;
    if (std::optional<ResultSet> rows = m_db->executeQuery(QStringLiteral("pragma page_count"));
        rows && rows->next())
        pages = rows->integerForColumnIndex(0);
    if (std::optional<ResultSet> rows = m_db->executeQuery(QStringLiteral("pragma page_size"));
        rows && rows->next())
        pageSize = rows->integerForColumnIndex(0);
    const qint64 size = QFileInfo(m_db->path()).size();
    m_db->executeUpdate(QStringLiteral("commit"));
    return !locked || size >= pages * pageSize;
}
