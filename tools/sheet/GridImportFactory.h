#pragma once

#include "tools/sheet/A1References.h"
#include "tools/sheet/GridSheet.h"
#include "tools/sheet/SheetGrid.h"

#include <orcus/spreadsheet/import_interface.hpp>

#include <QHash>
#include <QString>

#include <memory>
#include <vector>

// What orcus fills while it reads a workbook: the shared string table and one
// GridSheet per sheet. Fonts, styles and views are not kept.
class GridImportFactory : public orcus::spreadsheet::iface::import_factory,
                          public orcus::spreadsheet::iface::import_shared_strings {
public:
    // The ODS reader commits each paragraph of a cell as a string of its own
    // and hands the cell the last one; with this set, a cell takes all the
    // paragraphs committed since the previous cell, one a line.
    explicit GridImportFactory(bool joinParagraphs = false) : m_joinParagraphs(joinParagraphs) {}

    // The sheets read, in workbook order.
    std::vector<SheetGrid> takeSheets();

    // import_factory
    import_shared_strings* get_shared_strings() override { return this; }
    orcus::spreadsheet::iface::import_reference_resolver*
    get_reference_resolver(orcus::spreadsheet::formula_ref_context_t) override
    {
        return &m_references;
    }
    orcus::spreadsheet::iface::import_sheet* append_sheet(orcus::spreadsheet::sheet_t sheet_index,
                                                          std::string_view name) override;
    orcus::spreadsheet::iface::import_sheet* get_sheet(std::string_view name) override;
    orcus::spreadsheet::iface::import_sheet*
    get_sheet(orcus::spreadsheet::sheet_t sheet_index) override;
    void finalize() override {}

    // import_shared_strings: rich text is kept as its plain text.
    size_t append(std::string_view s) override;
    size_t add(std::string_view s) override;
    void set_segment_font(size_t) override {}
    void set_segment_bold(bool) override {}
    void set_segment_italic(bool) override {}
    void set_segment_font_name(std::string_view) override {}
    void set_segment_font_size(double) override {}
    void set_segment_font_color(orcus::spreadsheet::color_elem_t, orcus::spreadsheet::color_elem_t,
                                orcus::spreadsheet::color_elem_t,
                                orcus::spreadsheet::color_elem_t) override
    {
    }
    void append_segment(std::string_view s) override;
    size_t commit_segments() override;

private:
    QString cellText(size_t index);

    bool m_joinParagraphs;
    std::vector<size_t> m_sinceLastCell;
    A1References m_references;
    std::vector<QString> m_strings;
    QHash<QString, size_t> m_stringIndex;
    QString m_segments;
    std::vector<std::unique_ptr<GridSheet>> m_sheets;
};
