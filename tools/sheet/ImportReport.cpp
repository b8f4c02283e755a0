/*
 * Gathers row refusals, notes and a single failure during an import, and renders them as report
 * lines in Chinese. A later fail replaces the earlier reason.
 */
#include "tools/sheet/ImportReport.h"

#include <QSet>

void ImportReport::refuse(const QString& sheet, int row, const QString& column,
                          const QString& reason)
{
    m_refusals.append({sheet, row, column, reason});
}

void ImportReport::note(const QString& text)
{
    m_notes.append(text);
}

void ImportReport::fail(const QString& reason)
{
    m_failure = reason;
}

int ImportReport::refusedRows() const
{
    QSet<QString> rows;
    for (const Refusal& refusal : m_refusals)
        rows.insert(refusal.sheet + u'\n' + QString::number(refusal.row));
    return int(rows.size());
}

QStringList ImportReport::lines() const
{
    QStringList lines;
    if (!m_failure.isEmpty())
        lines.append(QStringLiteral("无法导入：") + m_failure);
    // Sheet names are added to lines only when the refusals span more than one sheet.
    QSet<QString> sheets;
    for (const Refusal& refusal : m_refusals)
        sheets.insert(refusal.sheet);
    for (const Refusal& refusal : m_refusals) {
        QString line =
            sheets.size() > 1 ? QStringLiteral("工作表“%1”").arg(refusal.sheet) : QString();
        line += QStringLiteral("第%1行").arg(refusal.row);
        // A refusal of the whole row has an empty column and omits the column part.
        if (!refusal.column.isEmpty())
            line += QStringLiteral("“%1”列").arg(refusal.column);
        lines.append(line + QStringLiteral("：") + refusal.reason +
                     QStringLiteral("，这一行没有导入"));
    }
    for (const QString& note : m_notes)
        lines.append(QStringLiteral("注意：") + note);
    return lines;
}
