#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// What a spreadsheet import could not take, row by row, in plain Chinese:
// every refused row with its row number (as the spreadsheet shows it), the
// column and why; notes on columns and sheets that were not read; and the
// reason when nothing could be imported at all.
class ImportReport {
public:
    struct Refusal {
        QString sheet;
        int row = 0;    // 1-based
        QString column; // the column's header; empty when the row as a whole is refused
        QString reason;
    };

    void refuse(const QString& sheet, int row, const QString& column, const QString& reason);
    void note(const QString& text);
    void fail(const QString& reason);

    const QList<Refusal>& refusals() const { return m_refusals; }
    const QStringList& notes() const { return m_notes; }
    const QString& failure() const { return m_failure; }
    bool anyRefused() const { return !m_refusals.isEmpty() || !m_failure.isEmpty(); }
    // How many rows were refused (a row refused for several reasons counts once).
    int refusedRows() const;

    // The report as lines: the failure, the refusals, then the notes. Sheet
    // names are given when the rows came from more than one sheet.
    QStringList lines() const;

private:
    QList<Refusal> m_refusals;
    QStringList m_notes;
    QString m_failure;
};
