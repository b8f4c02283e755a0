#include "bank/SearchIndex.h"

#include "bank/SqlConnection.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <vector>

namespace SearchIndex {

namespace {

using Postings = std::vector<quint32>; // question positions in table order, ascending

std::mutex g_building;

quint32 pairAt(const QString& text, qsizetype i)
{
    return (quint32(text.at(i).unicode()) << 16) | text.at(i + 1).unicode();
}

// The bank file's size and modification time: an installation replaces the file.
QString stampOf(const QString& bankPath)
{
    const QFileInfo file(bankPath);
    if (!file.exists())
        return {};
    return QStringLiteral("%1:%2").arg(file.size()).arg(file.lastModified().toMSecsSinceEpoch());
}

// Ascending positions as gaps in 7-bit groups, kept as Base64 text.
QString encode(const Postings& positions)
{
    QByteArray bytes;
    quint32 previous = 0;
    for (quint32 position : positions) {
        quint32 gap = position - previous;
        previous = position;
        while (gap >= 0x80) {
            bytes.append(char(0x80 | (gap & 0x7f)));
            gap >>= 7;
        }
        bytes.append(char(gap));
    }
    return QString::fromLatin1(bytes.toBase64());
}

Postings decode(const QString& text)
{
    const QByteArray bytes = QByteArray::fromBase64(text.toLatin1());
    Postings positions;
    quint32 value = 0;
    quint32 gap = 0;
    int shift = 0;
    for (char c : bytes) {
        gap |= quint32(uchar(c) & 0x7f) << shift;
        shift += 7;
        if (uchar(c) & 0x80)
            continue;
        value += gap;
        positions.push_back(value);
        gap = 0;
        shift = 0;
    }
    return positions;
}

std::unique_ptr<SqlConnection> openCurrent(const QString& bankPath, const QString& indexPath)
{
    if (!QFileInfo::exists(indexPath))
        return nullptr;
    std::unique_ptr<SqlConnection> index = SqlConnection::open(indexPath, {});
    if (!index)
        return nullptr;
    std::optional<ResultSet> meta = index->executeQuery(QStringLiteral("select stamp from meta"));
    const bool current = meta && meta->next() && !meta->stringForColumnIndex(0).isEmpty() &&
                         meta->stringForColumnIndex(0) == stampOf(bankPath);
    if (meta)
        meta->close();
    return current ? std::move(index) : nullptr;
}

bool write(const QString& path, const QString& stamp, const QStringList& ids,
           const QHash<quint32, Postings>& pairs)
{
    QFile::remove(path);
    std::unique_ptr<SqlConnection> db = SqlConnection::open(path, {});
    if (!db)
        return false;
    db->setShouldCacheStatements(true);
    bool ok = db->executeUpdate(QStringLiteral("pragma journal_mode = off")) &&
              db->executeUpdate(QStringLiteral("begin transaction")) &&
              db->executeUpdate(QStringLiteral("create table meta (stamp text)")) &&
              db->executeUpdate(
                  QStringLiteral("create table questions (position integer primary key, queId)")) &&
              db->executeUpdate(
                  QStringLiteral("create table pairs (pair integer primary key, positions text)"));
    for (qsizetype i = 0; ok && i < ids.size(); ++i)
        ok = db->executeUpdate(QStringLiteral("insert into questions values (?, ?)"),
                               {qint64(i), ids.at(i)});
    for (auto pair = pairs.cbegin(); ok && pair != pairs.cend(); ++pair)
        ok = db->executeUpdate(QStringLiteral("insert into pairs values (?, ?)"),
                               {qint64(pair.key()), encode(pair.value())});
    // The stamp goes in last: a file cut short is never taken for current.
    ok = ok && db->executeUpdate(QStringLiteral("insert into meta values (?)"), {stamp}) &&
         db->executeUpdate(QStringLiteral("commit transaction"));
    db->close();
    return ok;
}

} // namespace

QString pathFor(const QString& installedBankPath)
{
    return installedBankPath + QStringLiteral(".search");
}

bool isCurrent(const QString& installedBankPath, const QString& indexPath)
{
    return openCurrent(installedBankPath, indexPath) != nullptr;
}

bool ensure(const QString& installedBankPath, const QByteArray& passphrase,
            const QString& indexPath)
{
    std::unique_lock building(g_building, std::try_to_lock);
    if (!building.owns_lock())
        return false;
    if (isCurrent(installedBankPath, indexPath))
        return true;
    const QString stamp = stampOf(installedBankPath);
    std::unique_ptr<SqlConnection> bank = SqlConnection::open(installedBankPath, passphrase);
    if (stamp.isEmpty() || !bank)
        return false;
    QStringList ids;
    QHash<quint32, Postings> pairs;
    std::optional<ResultSet> rows =
        bank->executeQuery(QStringLiteral("select queId, queText from tQue"));
    while (rows && rows->next()) {
        const auto position = quint32(ids.size());
        ids.append(rows->stringForColumnIndex(0));
        const QString text = rows->stringForColumnIndex(1);
        for (qsizetype i = 0; i + 1 < text.size(); ++i) {
            Postings& holders = pairs[pairAt(text, i)];
            if (holders.empty() || holders.back() != position)
                holders.push_back(position);
        }
    }
    const bool read = rows && !rows->failed();
    if (rows)
        rows->close();
    bank->close();
    // Made aside and moved over the old one in one step: a reader sees
    // either index whole.
    const QString part = indexPath + QStringLiteral(".part");
    if (!read || !write(part, stamp, ids, pairs)) {
        QFile::remove(part);
        return false;
    }
    return std::rename(QFile::encodeName(part).constData(),
                       QFile::encodeName(indexPath).constData()) == 0;
}

std::optional<QStringList> candidates(const QString& installedBankPath, const QString& indexPath,
                                      const QString& keyword, qsizetype first, qsizetype count)
{
    if (keyword.size() < 2)
        return std::nullopt;
    std::unique_ptr<SqlConnection> index = openCurrent(installedBankPath, indexPath);
    if (!index)
        return std::nullopt;
    std::vector<Postings> lists;
    for (qsizetype i = 0; i + 1 < keyword.size(); ++i) {
        std::optional<ResultSet> row =
            index->executeQuery(QStringLiteral("select positions from pairs where pair = ?"),
                                {qint64(pairAt(keyword, i))});
        if (!row)
            return std::nullopt;
        if (!row->next())
            return QStringList(); // a pair no question holds
        lists.push_back(decode(row->stringForColumnIndex(0)));
        row->close();
    }
    std::sort(lists.begin(), lists.end(),
              [](const Postings& a, const Postings& b) { return a.size() < b.size(); });
    Postings common = lists.front();
    for (size_t i = 1; i < lists.size() && !common.empty(); ++i) {
        Postings both;
        std::set_intersection(common.begin(), common.end(), lists[i].begin(), lists[i].end(),
                              std::back_inserter(both));
        common = std::move(both);
    }
    QStringList ids;
    const auto begin =
        common.begin() + std::min(size_t(std::max<qsizetype>(first, 0)), common.size());
    const auto end =
        begin + std::min(size_t(std::max<qsizetype>(count, 0)), size_t(common.end() - begin));
    for (auto position = begin; position != end; ++position) {
        std::optional<ResultSet> row = index->executeQuery(
            QStringLiteral("select queId from questions where position = ?"), {qint64(*position)});
        if (!row || !row->next())
            return std::nullopt;
        ids.append(row->stringForColumnIndex(0));
        row->close();
    }
    return ids;
}

} // namespace SearchIndex
