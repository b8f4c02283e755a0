#pragma once

#include "tools/BankContent.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

// A bank's rows found by what they belong to: chapters by their parent,
// groups by chapter, questions by group, options and 考点 by question; the rows stay
// in the content, which must outlive the index.
struct BankIndex {
    explicit BankIndex(const BankContent& content);

    QHash<QString, QString> typeNames;
    QSet<QString> chapterIds;
    QHash<QString, QList<const ChapterRow*>> children;
    QHash<QString, QList<const GroupRow*>> groups;
    QHash<QString, QList<const QuestionRow*>> questions;
    QHash<QString, QList<const OptionRow*>> options;
    QHash<QString, QList<const PointRow*>> points; // in their order
};
