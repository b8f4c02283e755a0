/*
 * Maps the type a spreadsheet cell names to a bank type id, through a workbook's own type table
 * when one is given and a fixed list of usual names. Names are compared after folding, so spacing,
 * full-width forms and Latin case do not matter. The bank's type rows come from the table, or from
 * the usual names of the ids in use, and nameOf takes its answer from those rows.
 */
#include "tools/sheet/TypeNames.h"

#include <array>
#include <initializer_list>

namespace {

struct UsualType {
    int id;
    std::initializer_list<const char16_t*> names; // the first is the bank's name
};

const std::array<UsualType, 8> kUsualTypes{{
    {1, {u"A1型题", u"A1型", u"A1", u"单选题", u"单项选择题", u"最佳选择题"}},
    {2, {u"A2型题", u"A2型", u"A2"}},
    {3, {u"A3型题", u"A3型", u"A3", u"A3/A4型题", u"A3/A4"}},
    {4, {u"A4型题", u"A4型", u"A4", u"案例分析题"}},
    {6, {u"X型题", u"X型", u"X", u"多选题", u"多项选择题"}},
    {7, {u"B1型题", u"B1型", u"B1", u"B型题", u"B型", u"配伍选择题", u"配伍题"}},
    {10, {u"填空题", u"填空"}},
    {12, {u"问答题", u"问答", u"简答题", u"论述题"}},
}};

// Spaces dropped, full-width letters and digits folded, Latin letters upper case.
QString folded(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c.isSpace())
            continue;
        // Full-width ASCII forms U+FF01 to U+FF5E map to U+0021 to U+007E by subtracting 0xFEE0,
        // so "ａ１型" folds to "A1型".
        if (c.unicode() >= 0xFF01 && c.unicode() <= 0xFF5E)
            c = QChar(c.unicode() - 0xFEE0);
        out.append(c.toUpper());
    }
    return out;
}

} // namespace

TypeNames::TypeNames(std::vector<TypeRow> table) : m_table(std::move(table)), m_hasTable(true) {}

QString TypeNames::idOf(const QString& cell) const
{
    const QString wanted = folded(cell);
    if (wanted.isEmpty())
        return QString();
    for (const TypeRow& row : m_table) {
        // The table is searched before the usual names; a cell "７" folds to "7" and finds the row
        // whose id is "7".
        if (folded(row.queTypeName) == wanted || row.queTypeId == wanted)
            return row.queTypeId;
    }
    for (const UsualType& type : kUsualTypes) {
        for (const char16_t* name : type.names) {
            if (folded(QString::fromUtf16(name)) != wanted)
                continue;
            const QString id = QString::number(type.id);
            // With a table, a usual name counts only when the table has that id; a table that is
            // present but empty therefore makes every usual name unknown.
            if (!m_hasTable)
                return id;
            for (const TypeRow& row : m_table) {
                if (row.queTypeId == id)
                    return id;
            }
        }
    }
    return QString();
}

std::vector<TypeRow> TypeNames::rows(const QSet<QString>& usedIds) const
{
    if (m_hasTable)
        return m_table;
    std::vector<TypeRow> rows;
    for (const UsualType& type : kUsualTypes) {
        const QString id = QString::number(type.id);
        if (usedIds.contains(id))
            rows.push_back({id, QString::fromUtf16(*type.names.begin())});
    }
    return rows;
}

QString TypeNames::nameOf(const QString& id) const
{
    // rows({id}) gives the table, or, with no table, the usual row for this id alone; an id found
    // in neither, such as 5, shows as "题型5".
    for (const TypeRow& row : rows({id})) {
        if (row.queTypeId == id)
            return row.queTypeName;
    }
    return QStringLiteral("题型%1").arg(id);
}

QString TypeNames::suggestions()
{
    QStringList names;
    for (const UsualType& type : kUsualTypes)
        names.append(QString::fromUtf16(*type.names.begin()));
    return names.join(u'、');
}
