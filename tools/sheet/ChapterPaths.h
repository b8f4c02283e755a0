#pragma once

#include "tools/BankContent.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

// The chapter tree of an import. A chapter is named by its path of names,
// written "一级>二级" or taken from one column a level; a chapter and its
// parents are made when first named, ids given by a chapter sheet are kept
// and the others are fresh numbers.
class ChapterPaths {
public:
    // The names of a path cell: split at ">" (or "＞"), trimmed, empty parts dropped.
    static QStringList split(const QString& path);
    static QString join(const QStringList& names);

    // Declares a chapter with its id (empty for a fresh one); a fault in plain
    // Chinese when the id is not a whole number or is taken already.
    QString declare(const QStringList& names, const QString& id);

    // The key of the chapter at the path, made with its parents when new.
    int chapterAt(const QStringList& names);
    QString idOf(int chapter) const;

    // Fresh ids are handed out; call once every chapter is named.
    void assignIds();

    // The chapters, each after its parent, siblings in the order first named.
    std::vector<ChapterRow> rows() const;

private:
    struct Node {
        QString name;
        int parent = -1;
        QString id;
        int ord = 0;
    };

    std::vector<Node> m_nodes;
    QHash<QString, int> m_byPath;
    QHash<int, int> m_childCount; // by parent key, -1 for the top
    QSet<QString> m_usedIds;
};
