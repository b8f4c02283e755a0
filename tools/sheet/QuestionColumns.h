#pragma once

#include "tools/sheet/SheetGrid.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// Where a question sheet keeps what: its header row and the column of each
// field, found by the Chinese header names and their usual aliases (题型 or
// 类型, 题干 or 题目, 选项A or A, ...). Columns are 0-based; -1 is absent.
struct QuestionColumns {
    int headerRow = -1;
    QStringList headers; // the header row as written
    int id = -1;
    int type = -1;
    int chapter = -1;               // a path such as "一级>二级"
    std::vector<int> chapterLevels; // or one column a level: 一级章节, 二级章节, ...
    int caseText = -1;              // 病例: the stem a case group shares
    int stem = -1;
    std::vector<int> options; // 选项A, 选项B, ... without a gap
    int answer = -1;
    int explanation = -1;
    int picture = -1;
    int paper = -1;        // 试卷: the fixed paper the question is on, in row order
    int year = -1;         // 年份: that paper's year
    int points = -1;       // 考点 or 知识点: the question's tags, several to a cell
    QList<int> notCarried; // 分值: known, but the bank has no place for it
    QList<int> unknown;

    // The header row is the first of the sheet's first rows that names a stem column.
    static std::optional<QuestionColumns> find(const SheetGrid& sheet);

    // A header as compared: spaces, "*" marks and bracketed hints dropped,
    // full-width forms folded, Latin letters upper case.
    static QString normalised(const QString& header);

    // The required columns that are missing, each with its accepted names.
    QStringList missing() const;

    QString header(int column) const { return headers.value(column); }
};
