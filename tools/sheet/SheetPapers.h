#pragma once

#include "tools/BankContent.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The fixed papers of a spreadsheet import: a row whose 试卷 cell names a
// paper puts its question on that paper, in row order; the paper's year is
// the first 年份 given on its rows. A paper's unit is the top-level chapter
// its questions share (none when they do not share one), and its time and
// pass score are the defaults for its length.
class SheetPapers {
public:
    // Whether a 年份 cell is a year ("2023" or "2023年"); empty is none.
    static bool isYear(const QString& cell);

    void add(const QString& paper, const QString& year, const QString& questionId, int chapter);

    // Adds the papers to content, whose chapters are in place; chapterIdOf
    // gives the id of a chapter key.
    void addTo(BankContent& content, const std::function<QString(int)>& chapterIdOf) const;

    // The 试卷 and 年份 cells of each question, by question id, for a
    // workbook the import reads back. A question on several papers is
    // written on its first; papers whose time or pass score are not the
    // defaults are named in warnings, as the workbook does not carry them.
    struct Cells {
        QString paper;
        QString year;
    };
    static QHash<QString, Cells> cellsFor(const BankContent& content, QStringList& warnings);
    // Warns of papers whose questions the workbook's rows (rowOf: a question
    // id's row) do not hold in the paper's order.
    static void checkOrder(const BankContent& content, const QHash<QString, int>& rowOf,
                           QStringList& warnings);

private:
    struct Entry {
        QString questionId;
        int chapter = -1;
    };
    struct Paper {
        QString name;
        QString year;
        QList<Entry> entries;
    };

    QList<Paper> m_papers; // in the order first named
};
