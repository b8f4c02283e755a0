/*
 * Receives a workbook from orcus. All strings go into one table, and add looks up repeats through
 * a hash. Each sheet is a GridSheet that turns string ids back into text through cellText.
 * m_sinceLastCell lists the strings committed since a cell last asked for one, which lets an ODS
 * cell rejoin its paragraphs. takeSheets hands the grids out after reading and empties the
 * factory.
 */
#include "tools/sheet/GridImportFactory.h"

namespace {

QString text(std::string_view s)
{
    // The view is not null-terminated, so its size is passed explicitly.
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
    m_sheets.push_back(
        std::make_unique<GridSheet>(text(name), [this](size_t index) { return cellText(index); }));
    return m_sheets.back().get();
}

orcus::spreadsheet::iface::import_sheet* GridImportFactory::get_sheet(std::string_view name)
{
    const QString wanted = text(name);
    // The search is linear by name, and the first sheet wins when two share a name.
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

QString GridImportFactory::cellText(size_t index)
{
    if (index >= m_strings.size())
        return QString();
    QString cell = m_strings[index];
    // Paragraphs are joined only when the cell asks for the string committed last and more than
    // one string was committed. With 5, 6 and 7 committed and a request for 7, the cell is the
    // three strings joined by newlines. A request for an older shared string gets that string
    // alone.
    if (m_joinParagraphs && m_sinceLastCell.size() > 1 && m_sinceLastCell.back() == index) {
        QStringList paragraphs;
        for (const size_t paragraph : m_sinceLastCell)
            paragraphs.append(m_strings[paragraph]);
        cell = paragraphs.join(u'\n');
    }
    // The list is cleared on every call, so the next cell starts a new run.
    m_sinceLastCell.clear();
    return cell;
}

size_t GridImportFactory::append(std::string_view s)
{
    m_strings.push_back(text(s));
    m_sinceLastCell.push_back(m_strings.size() - 1);
    return m_strings.size() - 1;
}

size_t GridImportFactory::add(std::string_view s)
{
    const QString value = text(s);
    // Repeated text returns the earlier index but still counts as committed for the next cell.
    // append bypasses m_stringIndex, so add never finds strings that append stored.
    const auto known = m_stringIndex.constFind(value);
    if (known != m_stringIndex.constEnd()) {
        m_sinceLastCell.push_back(known.value());
        return known.value();
    }
    m_strings.push_back(value);
    m_stringIndex.insert(value, m_strings.size() - 1);
    m_sinceLastCell.push_back(m_strings.size() - 1);
    return m_strings.size() - 1;
}

void GridImportFactory::append_segment(std::string_view s)
{
    m_segments += text(s);
}

size_t GridImportFactory::commit_segments()
{
    // exchange empties the buffer, so the next rich string starts from nothing.
    m_strings.push_back(std::exchange(m_segments, QString()));
    m_sinceLastCell.push_back(m_strings.size() - 1);
    return m_strings.size() - 1;
}
