#pragma once

#include <QString>

#include <vector>

// One sheet of a workbook as the eye sees it: the text of each cell by row
// and column (0-based), numbers as their decimal text, merged cells holding
// their text in every cell they cover.
struct SheetGrid {
    QString name;
    std::vector<std::vector<QString>> rows; // a row ends at its last cell with content

    // The cell's text; empty outside the filled area.
    QString cell(qsizetype row, qsizetype column) const;
    // Whether the row holds nothing but white space.
    bool isBlankRow(qsizetype row) const;
};
