#pragma once

#include "tools/BankContent.h"

#include <QSet>
#include <QString>

#include <vector>

// Question types as a spreadsheet names them ("A1型题", "单选题", "X型") and
// the bank's type ids. The usual names of the types the app shows are always
// understood; a workbook's own type table (its "题型" sheet) adds its names.
class TypeNames {
public:
    TypeNames() = default;
    // A workbook's own table: these rows become the bank's type table whole.
    explicit TypeNames(std::vector<TypeRow> table);

    // The type id a cell names; a null text when it names none. A table's ids
    // may also be written as numbers.
    QString idOf(const QString& cell) const;

    // The bank's type rows: the table, or the usual names of the ids used.
    std::vector<TypeRow> rows(const QSet<QString>& usedIds) const;

    // The name to show for an id.
    QString nameOf(const QString& id) const;

    // The names to suggest when a cell names no type.
    static QString suggestions();

private:
    std::vector<TypeRow> m_table;
    bool m_hasTable = false;
};
