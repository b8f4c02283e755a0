/*
 * Checks and normalises answer keys. Choice keys are checked against the option count and
 * single-answer types, and fill-in keys against the number of blanks in the text. Keys typed into
 * spreadsheet cells are turned into the bank's comma- or ‖-separated form. The checking functions
 * return an empty string when nothing is wrong, else a Chinese message naming the fault.
 */
#include "tools/AnswerKey.h"

#include "records/AnswerFormat.h"
#include "records/BlankMarking.h"
#include "records/DecimalText.h"

#include <QRegularExpression>

#include <algorithm>

namespace AnswerKey {
namespace {

// There is one match per run, so "____" is a single blank whatever its length.
const QRegularExpression kBlank(QStringLiteral("[_\uFF3F]+"));

// Full-width Latin letters and digits as their ASCII forms.
QChar halfWidth(QChar c)
{
    // U+FF01 to U+FF5E map to ASCII 0x21 to 0x7E by subtracting 0xFEE0; full-width Ａ, U+FF21,
    // becomes A, 0x41.
    if (c.unicode() >= 0xFF01 && c.unicode() <= 0xFF5E)
        return QChar(c.unicode() - 0xFEE0);
    return c;
}

} // namespace

bool isSingleChoice(const QString& typeId)
{
    // Type ids are compared as numbers, and 1, 2, 3, 7 and 11 are the single-answer types.
    switch (integerValue(typeId)) {
    case 1:
    case 2:
    case 3:
    case 7:
    case 11: return true;
    default: return false;
    }
}

QString choiceFault(const QString& key, int optionCount, bool singleChoice, const QString& typeName)
{
    // This is checked first, so a question with no options reports that rather than any fault in
    // the key.
    if (optionCount == 0)
        return QStringLiteral("选择题没有选项");
    if (key.trimmed().isEmpty())
        return QStringLiteral("没有答案");
    const QStringList parts = normalisedCorrectAnswer(key).split(u',');
    int previous = -1;
    for (const QString& part : parts) {
        // A part must be one character that optionLetter maps back to itself, which rejects longer
        // parts and characters optionLetter has no letter for.
        if (part.size() != 1 || optionLetter(part.at(0).unicode() - u'A') != part)
            return QStringLiteral(
                       "答案“%1”里的“%2”不是一个选项字母（几个字母之间用逗号隔开，如 A,C）")
                .arg(key, part);
        const int index = part.at(0).unicode() - u'A';
        if (index >= optionCount)
            return QStringLiteral("答案“%1”里的%2没有对应的选项（本题只有%3个选项）")
                .arg(key, part)
                .arg(optionCount);
        // Indices must rise strictly: "A,C" passes with 0 then 2, "C,A" fails at A because 0 is
        // not above 2, and "A,A" fails on the repeat.
        if (index <= previous)
            return QStringLiteral("答案“%1”的字母要按选项顺序排列、不重复").arg(key);
        previous = index;
    }
    // The single-answer rule comes last, so a key like "A,E" on a four-option question reports the
    // missing option first.
    if (singleChoice && parts.size() > 1)
        return QStringLiteral("%1只有一个正确答案，这里却是“%2”").arg(typeName, key);
    return QString();
}

int blankCount(const QString& text)
{
    int count = 0;
    for (auto it = kBlank.globalMatch(text); it.hasNext(); it.next())
        ++count;
    return count;
}

QString blankFault(const QString& text, const QString& key)
{
    const int blanks = blankCount(text);
    // Two underscore runs and a key that splitBlanks splits into two parts give no fault.
    const qsizetype parts = BlankMarking::splitBlanks(key).size();
    if (blanks == parts)
        return QString();
    return QStringLiteral("题干有%1个空（____），答案却有%2部分（各空的答案用“‖”隔开）")
        .arg(blanks)
        .arg(parts);
}

QString choicesFromCell(const QString& cell, QString* fault)
{
    static const QString separators = QStringLiteral(",，、;；|/.。");
    QList<int> letters;
    for (const QChar raw : cell) {
        // Half-width comes first, then upper case, so ａ, U+FF41, becomes A.
        const QChar c = halfWidth(raw).toUpper();
        if (c.isSpace() || separators.contains(c))
            continue;
        const int index = c.unicode() - u'A';
        // Any character optionLetter has no letter for stops the parse, and the message quotes the
        // character as typed.
        if (optionLetter(index).isEmpty()) {
            *fault = QStringLiteral("答案“%1”里的“%2”不是选项字母").arg(cell, raw);
            return QString();
        }
        // Repeats are dropped and the sort puts the letters in option order: "C，A" gives indices 2
        // then 0, sorted to 0 and 2, and the key "A,C".
        if (!letters.contains(index))
            letters.append(index);
    }
    // A cell holding only spaces and separators is refused as empty.
    if (letters.isEmpty()) {
        *fault = QStringLiteral("答案是空的");
        return QString();
    }
    std::sort(letters.begin(), letters.end());
    QStringList key;
    for (const int index : letters)
        key.append(optionLetter(index));
    return key.join(u',');
}

QString blanksFromCell(const QString& cell)
{
    QString key = cell.trimmed();
    // "||" is replaced before single bars, so "a||b" yields one separator rather than two with an
    // empty blank between them.
    key.replace(QStringLiteral("||"), QString(BlankMarking::kBlankSeparator));
    key.replace(u'|', BlankMarking::kBlankSeparator);
    key.replace(u'\uFF5C', BlankMarking::kBlankSeparator);
    return key;
}

} // namespace AnswerKey
