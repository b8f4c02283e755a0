#include "tools/sheet/GridImportFactory.h"

namespace {

QString text(std::string_view s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

} // namespace

std::vector<SheetGrid> GridImportFactory::takeSheets()
{
    std::vector<SheetGrid> sheets;
    for (const std::unique_ptr<GridSheet>& sheet : m_sheets)
        sheets.push_back(sheet->take());
    m_sheets.clear();
    return sheets;
}

orcus::spreadsheet::iface::import_sheet*
GridImportFactory::append_sheet(orcus::spreadsheet::sheet_t, std::string_view name)
{
    m_sheets.push_back(std::make_unique<GridSheet>(text(name), m_strings));
    return m_sheets.back().get();
}

orcus::spreadsheet::iface::import_sheet* GridImportFactory::get_sheet(std::string_view name)
{
    const QString wanted = text(name);
    for (const std::unique_ptr<GridSheet>& sheet : m_sheets) {
        if (sheet->name() == wanted)
            return sheet.get();
    }
    return nullptr;
}

orcus::spreadsheet::iface::import_sheet*
GridImportFactory::get_sheet(orcus::spreadsheet::sheet_t sheet_index)
{
    if (sheet_index < 0 || size_t(sheet_index) >= m_sheets.size())
        return nullptr;
    return m_sheets[size_t(sheet_index)].get();
}

size_t GridImportFactory::append(std::string_view s)
{
    m_strings.push_back(text(s));
    return m_strings.size() - 1;
}

size_t GridImportFactory::add(std::string_view s)
{
    const QString value = text(s);
    const auto known = m_stringIndex.constFind(value);
    if (known != m_stringIndex.constEnd())
        return known.value();
    m_strings.push_back(value);
    m_stringIndex.insert(value, m_strings.size() - 1);
    return m_strings.size() - 1;
}

void GridImportFactory::append_segment(std::string_view s)
{
    m_segments += text(s);
}

size_t GridImportFactory::commit_segments()
{
    const size_t index = append(std::string_view());
    m_strings[index] = std::exchange(m_segments, QString());
    return index;
}
