/*
 * Bounds-checked reads over the rows of a SheetGrid, whose lengths vary.
 */
#include "tools/sheet/SheetGrid.h"

QString SheetGrid::cell(qsizetype row, qsizetype column) const
{
    if (row < 0 || row >= qsizetype(rows.size()) || column < 0)
        return QString();
    const std::vector<QString>& cells = rows[size_t(row)];
    // Reading past the end of a row gives empty text.
    return column < qsizetype(cells.size()) ? cells[size_t(column)] : QString();
}

bool SheetGrid::isBlankRow(qsizetype row) const
{
    // A row outside the grid counts as blank.
    if (row < 0 || row >= qsizetype(rows.size()))
        return true;
    for (const QString& text : rows[size_t(row)]) {
        if (!text.trimmed().isEmpty())
            return false;
    }
    return true;
}
