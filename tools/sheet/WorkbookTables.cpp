/*
 * Reads the side sheets of a workbook, each recognised by its normalised name: the type table into
 * a TypeNames, chapters into ChapterPaths and guide rows into GuideRow entries. Each reader finds
 * its header with Header and looks up its columns by the header names it accepts. A missing
 * required column leaves a note and reads nothing, and a row that cannot be taken is refused with
 * its 1-based row number.
 */
#include "tools/sheet/WorkbookTables.h"

#include "tools/sheet/QuestionColumns.h"

#include <QHash>
#include <QRegularExpression>

namespace WorkbookTables {
namespace {

bool named(const SheetGrid& sheet, const char16_t* name)
{
    return QuestionColumns::normalised(sheet.name) == QString::fromUtf16(name);
}

// A table's header row and its columns by normalised header.
struct Header {
    int row = -1;
    QHash<QString, int> columns;

    // The first non-blank row is the header, and the loop stops once row is set. When two headers
    // normalise alike, the later column replaces the earlier.
    explicit Header(const SheetGrid& sheet)
    {
        for (int r = 0; r < int(sheet.rows.size()) && row < 0; ++r) {
            if (sheet.isBlankRow(r))
                continue;
            row = r;
            for (int c = 0; c < int(sheet.rows[size_t(r)].size()); ++c)
                columns.insert(QuestionColumns::normalised(sheet.cell(r, c)), c);
        }
    }
    // Names are tried in the order given, so for {编号, ID} a 编号 column wins over an ID column.
    int column(std::initializer_list<const char16_t*> names) const
    {
        for (const char16_t* name : names) {
            const int c = columns.value(QString::fromUtf16(name), -1);
            if (c >= 0)
                return c;
        }
        return -1;
    }
};

} // namespace

bool isTableSheet(const SheetGrid& sheet)
{
    return named(sheet, u"题型") || named(sheet, u"章节") || named(sheet, u"考试指南");
}

std::optional<TypeNames> readTypes(const SheetGrid& sheet, ImportReport& report)
{
    if (!named(sheet, u"题型"))
        return std::nullopt;
    // One to fifteen ASCII digits always fit a long long, so toLongLong below cannot overflow; it
    // drops leading zeros, and "007" is stored as "7".
    static const QRegularExpression whole(QStringLiteral("^[0-9]{1,15}$"));
    const Header header(sheet);
    const int id = header.column({u"编号", u"ID"});
    const int name = header.column({u"名称", u"题型"});
    if (id < 0 || name < 0) {
        report.note(QStringLiteral("工作表“题型”要有“编号”和“名称”两列，没有按它读题型"));
        return std::nullopt;
    }
    std::vector<TypeRow> rows;
    for (int row = header.row + 1; row < int(sheet.rows.size()); ++row) {
        if (sheet.isBlankRow(row))
            continue;
        const QString typeId = sheet.cell(row, id).trimmed();
        if (!whole.match(typeId).hasMatch())
            report.refuse(sheet.name, row + 1, sheet.cell(header.row, id),
                          QStringLiteral("题型编号“%1”不是整数").arg(typeId));
        else
            rows.push_back({QString::number(typeId.toLongLong()), sheet.cell(row, name).trimmed()});
    }
    return TypeNames(std::move(rows));
}

void readChapters(const SheetGrid& sheet, ChapterPaths& chapters, ImportReport& report)
{
    if (!named(sheet, u"章节"))
        return;
    const Header header(sheet);
    const int id = header.column({u"编号", u"ID"});
    const int path = header.column({u"章节", u"所属章节", u"名称"});
    if (path < 0) {
        report.note(QStringLiteral("工作表“章节”没有“章节”列，没有按它读章节"));
        return;
    }
    for (int row = header.row + 1; row < int(sheet.rows.size()); ++row) {
        if (sheet.isBlankRow(row))
            continue;
        const QString fault = chapters.declare(ChapterPaths::split(sheet.cell(row, path)),
                                               id < 0 ? QString() : sheet.cell(row, id));
        if (!fault.isEmpty())
            report.refuse(sheet.name, row + 1, QString(), fault);
    }
}

void readGuide(const SheetGrid& sheet, std::vector<GuideRow>& guide, ImportReport& report)
{
    if (!named(sheet, u"考试指南"))
        return;
    const Header header(sheet);
    const int title = header.column({u"标题"});
    const int content = header.column({u"内容"});
    if (title < 0 || content < 0) {
        report.note(QStringLiteral("工作表“考试指南”要有“标题”和“内容”两列，没有导入"));
        return;
    }
    for (int row = header.row + 1; row < int(sheet.rows.size()); ++row) {
        if (!sheet.isBlankRow(row))
            guide.push_back({sheet.cell(row, title).trimmed(), sheet.cell(row, content)});
    }
}

} // namespace WorkbookTables
