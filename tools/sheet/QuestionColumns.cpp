/*
 * Locates a question sheet's header row and assigns each header to a field of QuestionColumns.
 * find checks the first ten rows for a stem header, then columnsOf sorts every cell of that row.
 * Named fields are matched through the alias table and member pointers; the rest become chapter
 * levels, option letters, known-but-unused columns or unknown. Headers are compared after
 * normalised, so "题干 *", "题干（必填）" and "题干：" all match.
 */
#include "tools/sheet/QuestionColumns.h"

#include <QRegularExpression>

namespace {

constexpr int kHeaderSearchRows = 10;

struct Alias {
    // A pointer to an int member lets one loop set any field of the struct.
    int QuestionColumns::*field;
    std::initializer_list<const char16_t*> names;
};

const Alias kAliases[] = {
    {&QuestionColumns::id, {u"编号", u"试题编号", u"题目编号", u"ID"}},
    {&QuestionColumns::type, {u"题型", u"类型", u"试题类型", u"题目类型"}},
    {&QuestionColumns::chapter, {u"章节", u"所属章节", u"章节名称"}},
    {&QuestionColumns::caseText, {u"病例", u"共用题干", u"案例", u"病例摘要", u"材料"}},
    {&QuestionColumns::stem, {u"题干", u"题目", u"试题", u"题目内容", u"问题"}},
    {&QuestionColumns::answer, {u"答案", u"正确答案", u"参考答案", u"标准答案"}},
    {&QuestionColumns::explanation, {u"解析", u"答案解析", u"试题解析", u"题目解析"}},
    {&QuestionColumns::picture, {u"图片", u"插图", u"图片文件"}},
    {&QuestionColumns::paper, {u"试卷", u"试卷名称"}},
    {&QuestionColumns::year, {u"年份", u"年度"}},
    {&QuestionColumns::points, {u"考点", u"知识点"}},
};

// Returns a field's accepted names for messages, or an empty list for a field missing from the
// table.
std::initializer_list<const char16_t*> namesOf(int QuestionColumns::*field)
{
    for (const Alias& alias : kAliases) {
        if (alias.field == field)
            return alias.names;
    }
    return {};
}

const std::initializer_list<const char16_t*> kNotCarried{u"分值", u"分数"};

const QRegularExpression
    kLevel(QStringLiteral("^(?:([一二三四五六])级(?:章节)?|章节([1-6一二三四五六]))$"));
// Matches "A", "选项B" or "C选项" with letters A to Q. Headers are upper-cased first, so "a" counts
// too.
const QRegularExpression kOption(QStringLiteral("^(?:选项)?([A-Q])(?:选项)?$"));
const QRegularExpression kBracketed(QStringLiteral("[（(][^）)]*[）)]"));

int levelNumber(const QString& digit)
{
    static const QString chinese = QStringLiteral("一二三四五六");
    const qsizetype index = chinese.indexOf(digit);
    // Only one of the two groups captures, so the other is empty. A Chinese numeral gives its
    // position plus one and a digit goes through toInt, so "三" gives 3 and "4" gives 4.
    return index >= 0 ? int(index) + 1 : digit.toInt();
}

bool matches(const QString& header, std::initializer_list<const char16_t*> names)
{
    for (const char16_t* name : names) {
        if (header == QString::fromUtf16(name))
            return true;
    }
    return false;
}

QString accepted(std::initializer_list<const char16_t*> names)
{
    QStringList list;
    for (const char16_t* name : names)
        list.append(QStringLiteral("“%1”").arg(QString::fromUtf16(name)));
    return list.join(u'、');
}

QuestionColumns columnsOf(const SheetGrid& sheet, int row)
{
    QuestionColumns columns;
    columns.headerRow = row;
    const std::vector<QString>& cells = sheet.rows[size_t(row)];
    QMap<int, int> levels;  // level -> column
    QMap<int, int> options; // option index -> column
    for (int c = 0; c < int(cells.size()); ++c) {
        columns.headers.append(cells[size_t(c)].trimmed());
        const QString header = QuestionColumns::normalised(cells[size_t(c)]);
        if (header.isEmpty())
            continue;
        bool known = false;
        for (const Alias& alias : kAliases) {
            // The first matching column claims a field. A later duplicate header matches no other
            // pattern and ends up in unknown.
            if (columns.*alias.field < 0 && matches(header, alias.names)) {
                columns.*alias.field = c;
                known = true;
                break;
            }
        }
        if (known)
            continue;
        if (const auto level = kLevel.match(header); level.hasMatch()) {
            // QMap keeps levels in order whatever their sheet order, and a repeated level keeps
            // only its rightmost column.
            levels.insert(levelNumber(level.captured(1) + level.captured(2)), c);
        } else if (const auto option = kOption.match(header); option.hasMatch()) {
            options.insert(option.captured(1).at(0).unicode() - u'A', c);
        } else if (matches(header, kNotCarried)) {
            columns.notCarried.append(c);
        } else {
            columns.unknown.append(c);
        }
    }
    for (const int column : levels)
        columns.chapterLevels.push_back(column);
    // Options are taken from A for as long as the letters run without a gap. With A, B and D, the
    // options are A and B, and D goes to unknown.
    for (int index = 0; options.contains(index); ++index)
        columns.options.push_back(options.take(index));
    for (const int column : options) // past a gap: no letter by position
        columns.unknown.append(column);
    return columns;
}

} // namespace

QString QuestionColumns::normalised(const QString& header)
{
    QString text = header;
    // Bracketed hints go first, in ASCII or full-width brackets, so "答案(A-E)" becomes "答案".
    text.remove(kBracketed);
    QString out;
    for (QChar c : text) {
        if (c.isSpace() || c == u'*' || c == u'\uFF0A' || c == u':' || c == u'\uFF1A')
            continue;
        // Full-width forms U+FF01 to U+FF5E shift down to ASCII, so "Ａ" at U+FF21 becomes "A" at
        // U+0041 and is then upper-cased.
        if (c.unicode() >= 0xFF01 && c.unicode() <= 0xFF5E)
            c = QChar(c.unicode() - 0xFEE0);
        out.append(c.toUpper());
    }
    return out;
}

std::optional<QuestionColumns> QuestionColumns::find(const SheetGrid& sheet)
{
    // At most the first ten rows are searched, fewer in a shorter sheet.
    const int rows = std::min(kHeaderSearchRows, int(sheet.rows.size()));
    for (int row = 0; row < rows; ++row) {
        for (const QString& cell : sheet.rows[size_t(row)]) {
            if (matches(normalised(cell), namesOf(&QuestionColumns::stem)))
                return columnsOf(sheet, row);
        }
    }
    return std::nullopt;
}

QStringList QuestionColumns::missing() const
{
    QStringList names;
    if (type < 0)
        names.append(
            QStringLiteral("题型（可写作%1）").arg(accepted(namesOf(&QuestionColumns::type))));
    // The chapter requirement is met by either a path column or level columns.
    if (chapter < 0 && chapterLevels.empty())
        names.append(QStringLiteral("章节（可写作%1，或一级章节、二级章节……各占一列）")
                         .arg(accepted(namesOf(&QuestionColumns::chapter))));
    if (answer < 0)
        names.append(
            QStringLiteral("答案（可写作%1）").arg(accepted(namesOf(&QuestionColumns::answer))));
    return names;
}
