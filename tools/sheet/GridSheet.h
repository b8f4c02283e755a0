/*
 * Declares the three orcus import interfaces that one sheet object serves: cell values, sheet
 * properties and formulas. GridImportFactory creates a GridSheet per sheet, orcus then feeds it
 * cells, and take is called after reading. Column widths, row heights, hidden flags, number
 * formats and formula text are accepted and dropped, so the grid keeps only text.
 */
#pragma once

#include "tools/sheet/SheetGrid.h"

#include <orcus/spreadsheet/import_interface.hpp>

#include <QString>

#include <functional>

#include <vector>

// Collects one sheet's cells as orcus reads them: values as text, formulas
// as their cached results, merged ranges filled when the sheet is taken.
class GridSheet : public orcus::spreadsheet::iface::import_sheet,
                  public orcus::spreadsheet::iface::import_sheet_properties,
                  public orcus::spreadsheet::iface::import_formula {
public:
    using row_t = orcus::spreadsheet::row_t;
    using col_t = orcus::spreadsheet::col_t;

    // stringOf: the text of a string-table entry as a cell shows it.
    GridSheet(QString name, std::function<QString(size_t)> stringOf);

    const QString& name() const { return m_grid.name; }
    // Call once after reading; merges are filled here and the grid is moved out.
    SheetGrid take();

    // import_sheet
    import_sheet_properties* get_sheet_properties() override { return this; }
    // Formula cells reach the same object, whose position and result fields hold one formula at a
    // time.
    import_formula* get_formula() override { return this; }
    void set_auto(row_t row, col_t col, std::string_view s) override;
    void set_string(row_t row, col_t col, orcus::spreadsheet::string_id_t sindex) override;
    void set_value(row_t row, col_t col, double value) override;
    void set_bool(row_t row, col_t col, bool value) override;
    void set_date_time(row_t row, col_t col, int year, int month, int day, int hour, int minute,
                       double second) override;
    // Formats are dropped, so a percentage cell shows its raw number, such as "0.5".
    void set_format(row_t, col_t, size_t) override {}
    void set_format(row_t, col_t, row_t, col_t, size_t) override {}
    void fill_down_cells(row_t src_row, col_t src_col, row_t range_size) override;
    orcus::spreadsheet::range_size_t get_sheet_size() const override;

    // import_sheet_properties
    void set_column_width(col_t, double, orcus::length_unit_t) override {}
    void set_column_hidden(col_t, bool) override {}
    void set_row_height(row_t, double, orcus::length_unit_t) override {}
    void set_row_hidden(row_t, bool) override {}
    void set_merge_cell_range(const orcus::spreadsheet::range_t& range) override;

    // import_formula: only the result counts.
    void set_position(row_t row, col_t col) override;
    // Only cached results reach the grid. A workbook saved without results leaves its formula
    // cells unset.
    void set_formula(orcus::spreadsheet::formula_grammar_t, std::string_view) override {}
    void set_shared_formula_index(size_t) override {}
    void set_result_string(std::string_view value) override;
    void set_result_value(double value) override;
    void set_result_bool(bool value) override;
    void set_result_empty() override;
    void commit() override;

    static QString numberText(double value);

private:
    void put(row_t row, col_t col, const QString& text);

    SheetGrid m_grid;
    // Resolves a string_id_t through the factory's shared string table.
    std::function<QString(size_t)> m_stringOf;
    // Ranges are held until take, so merges read before their cells' values still receive text.
    std::vector<orcus::spreadsheet::range_t> m_merged;
    // The position is -1 until set_position runs, and put ignores negative coordinates, so a
    // commit without a position writes nothing.
    row_t m_formulaRow = -1;
    col_t m_formulaColumn = -1;
    QString m_formulaResult;
};
