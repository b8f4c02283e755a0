/*
 * Builds an import's chapter tree from name paths. Nodes sit in one vector in the order they are
 * first named, so a parent always comes before its children. A hash maps each joined path prefix
 * to its node, and the node's index serves as the chapter key. declare records ids that a sheet
 * supplies and refuses bad or repeated ones; assignIds must then run once to number the rest,
 * before rows reads the tree out.
 */
#include "tools/sheet/ChapterPaths.h"

#include <QRegularExpression>

QStringList ChapterPaths::split(const QString& path)
{
    // Both the ASCII and the full-width greater-than sign separate levels.
    static const QRegularExpression separator(QStringLiteral("[>＞]"));
    QStringList names;
    for (const QString& part : path.split(separator)) {
        const QString name = part.trimmed();
        if (!name.isEmpty())
            names.append(name);
    }
    return names;
}

QString ChapterPaths::join(const QStringList& names)
{
    return names.join(u'>');
}

QString ChapterPaths::declare(const QStringList& names, const QString& id)
{
    if (names.isEmpty())
        return QStringLiteral("章节是空的");
    QString wanted = id.trimmed();
    if (!wanted.isEmpty()) {
        static const QRegularExpression whole(QStringLiteral("^[0-9]{1,15}$"));
        // The 15-digit limit keeps the value inside qint64, and 0 or "000" is refused. Leading
        // zeros are dropped next, so "007" is stored and checked as "7".
        if (!whole.match(wanted).hasMatch() || wanted.toLongLong() == 0)
            return QStringLiteral("编号“%1”不是正整数").arg(id);
        wanted = QString::number(wanted.toLongLong());
        if (m_usedIds.contains(wanted))
            return QStringLiteral("编号%1已经用过").arg(wanted);
    }
    const int chapter = chapterAt(names);
    Node& node = m_nodes[size_t(chapter)];
    // Only a set id marks a chapter as declared. A path reached just through chapterAt, or
    // declared with an empty id, still has no id and can be declared again.
    if (!node.id.isEmpty())
        return QStringLiteral("章节“%1”已经列过").arg(join(names));
    if (!wanted.isEmpty()) {
        node.id = wanted;
        m_usedIds.insert(wanted);
    }
    return QString();
}

int ChapterPaths::chapterAt(const QStringList& names)
{
    int parent = -1;
    for (qsizetype depth = 0; depth < names.size(); ++depth) {
        // Each prefix is looked up by its joined text, so the parent "一级" of "一级>二级" is found
        // without walking the tree.
        const QString path = join(names.first(depth + 1));
        const auto known = m_byPath.constFind(path);
        if (known != m_byPath.constEnd()) {
            parent = known.value();
            continue;
        }
        // ord counts children per parent from 1, and top chapters share the counter keyed -1. The
        // new node's index in m_nodes becomes its key.
        m_nodes.push_back({names.at(depth), parent, QString(), ++m_childCount[parent]});
        parent = int(m_nodes.size()) - 1;
        m_byPath.insert(path, parent);
    }
    return parent;
}

QString ChapterPaths::idOf(int chapter) const
{
    // chapter must be a key that chapterAt returned.
    return m_nodes[size_t(chapter)].id;
}

void ChapterPaths::assignIds()
{
    qint64 next = 1;
    for (Node& node : m_nodes) {
        if (!node.id.isEmpty())
            continue;
        // Numbers that sheets already claimed are skipped. With 1 and 3 declared, fresh chapters
        // get 2, 4, 5 and so on.
        while (m_usedIds.contains(QString::number(next)))
            ++next;
        node.id = QString::number(next++);
        m_usedIds.insert(node.id);
    }
}

std::vector<ChapterRow> ChapterPaths::rows() const
{
    std::vector<ChapterRow> rows;
    rows.reserve(m_nodes.size());
    // Reading a parent's id relies on parents coming first and on assignIds having run. A top
    // chapter gets parent "0".
    for (const Node& node : m_nodes)
        rows.push_back({node.id, node.name,
                        node.parent < 0 ? QStringLiteral("0") : m_nodes[size_t(node.parent)].id,
                        QString::number(node.ord)});
    return rows;
}
