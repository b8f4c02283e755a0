/*
 * Keeps every cell orcus reports as text in a SheetGrid, growing rows and columns as needed.
 * Numbers, booleans and dates become display text here, and string ids go through the callback
 * given at construction. A formula cell is held in m_formulaRow, m_formulaColumn and
 * m_formulaResult from set_position until commit writes its cached result. Merged ranges are only
 * recorded, then spread over their cells in take once all values are in.
 */
#include "tools/sheet/GridSheet.h"

#include <QDate>
#include <QTime>

#include <cmath>

GridSheet::GridSheet(QString name, std::function<QString(size_t)> stringOf)
    : m_stringOf(std::move(stringOf))
{
    m_grid.name = std::move(name);
}

SheetGrid GridSheet::take()
{
    // Each empty cell of a merged range gets the text of the range's top-left cell. Cells with
    // their own text keep it, and ranges whose top-left cell is empty are skipped.
    for (const orcus::spreadsheet::range_t& range : m_merged) {
        const QString text = m_grid.cell(range.first.row, range.first.column);
        if (text.isEmpty())
            continue;
        for (row_t row = range.first.row; row <= range.last.row; ++row) {
            for (col_t col = range.first.column; col <= range.last.column; ++col) {
                if (m_grid.cell(row, col).isEmpty())
                    put(row, col, text);
            }
        }
    }
    m_merged.clear();
    // m_grid is moved out, so a second take returns an empty grid.
    return std::move(m_grid);
}

QString GridSheet::numberText(double value)
{
    // Finite whole numbers below 1e15 print without a decimal point, so 3.0 gives "3". Anything
    // else uses 15 significant digits, so 0.1 gives "0.1" and 1e20 gives "1e+20". The limit keeps
    // the qint64 cast exact.
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    return QString::number(value, 'g', 15);
}

void GridSheet::put(row_t row, col_t col, const QString& text)
{
    // Negative coordinates are dropped, for example when commit runs with no set_position before
    // it.
    if (row < 0 || col < 0)
        return;
    // Rows and cells grow to fit, and skipped rows stay as empty vectors.
    if (size_t(row) >= m_grid.rows.size())
        m_grid.rows.resize(size_t(row) + 1);
    std::vector<QString>& cells = m_grid.rows[size_t(row)];
    if (size_t(col) >= cells.size())
        cells.resize(size_t(col) + 1);
    cells[size_t(col)] = text;
}

void GridSheet::set_auto(row_t row, col_t col, std::string_view s)
{
    put(row, col, QString::fromUtf8(s.data(), qsizetype(s.size())));
}

void GridSheet::set_string(row_t row, col_t col, orcus::spreadsheet::string_id_t sindex)
{
    put(row, col, m_stringOf(sindex));
}

void GridSheet::set_value(row_t row, col_t col, double value)
{
    put(row, col, numberText(value));
}

void GridSheet::set_bool(row_t row, col_t col, bool value)
{
    put(row, col, value ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
}

void GridSheet::set_date_time(row_t row, col_t col, int year, int month, int day, int hour,
                              int minute, double second)
{
    QString text = QDate(year, month, day).toString(Qt::ISODate);
    // The time is added only when it is not midnight, and fractional seconds are cut, so
    // 12:30:15.7 shows as 12:30:15.
    if (hour != 0 || minute != 0 || second != 0)
        text += u' ' + QTime(hour, minute, int(second)).toString(Qt::ISODate);
    put(row, col, text);
}

void GridSheet::fill_down_cells(row_t src_row, col_t src_col, row_t range_size)
{
    const QString text = m_grid.cell(src_row, src_col);
    // Copies the source cell's current text into the range_size rows below it, so the source must
    // be set first.
    for (row_t row = src_row + 1; row <= src_row + range_size; ++row)
        put(row, src_col, text);
}

orcus::spreadsheet::range_size_t GridSheet::get_sheet_size() const
{
    // Reports 1048576 rows by 16384 columns to orcus as the sheet's extent.
    return {1048576, 16384}; // as large as a spreadsheet program's sheet
}

void GridSheet::set_merge_cell_range(const orcus::spreadsheet::range_t& range)
{
    m_merged.push_back(range);
}

void GridSheet::set_position(row_t row, col_t col)
{
    m_formulaRow = row;
    m_formulaColumn = col;
    // Clearing the result keeps a formula with no cached result from reusing the one before it.
    m_formulaResult.clear();
}

void GridSheet::set_result_string(std::string_view value)
{
    m_formulaResult = QString::fromUtf8(value.data(), qsizetype(value.size()));
}

void GridSheet::set_result_value(double value)
{
    m_formulaResult = numberText(value);
}

void GridSheet::set_result_bool(bool value)
{
    m_formulaResult = value ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}

void GridSheet::set_result_empty()
{
    m_formulaResult.clear();
}

void GridSheet::commit()
{
    // An empty result writes nothing and leaves the cell as it was.
    if (!m_formulaResult.isEmpty())
        put(m_formulaRow, m_formulaColumn, m_formulaResult);
}
