#pragma once

#include <QStringList>

// The tables of a question bank database, as the bank tool creates them.
namespace BankSchema {

// How columns are declared. Our own banks use INTEGER for ids, orders and
// flags; banks from publishers often declare no types (values stored as
// text) or TEXT throughout. The application serves all of them.
enum class ColumnTypes { Integer, Untyped, Text };

struct Layout {
    ColumnTypes types = ColumnTypes::Integer;
    bool indexes = true;
};

QStringList tableNames();
// CREATE statements for the tables and, when asked, the loaders' indexes.
QStringList createStatements(const Layout& layout = {});

} // namespace BankSchema
