#pragma once

#include <QStringList>

class SqlConnection;

// The indexes the question loaders and the marking writes rely on. Banks from
// publishers often come without them, which turns every chapter load and every
// marked question into full scans.
namespace BankIndexes {

// "CREATE INDEX IF NOT EXISTS" statements: nothing else in a schema changes,
// and the stock SQLCipher shell still opens the bank. Some are on tables that
// older banks lack (tQuePoint).
QStringList statements();

// Creates the missing ones in one transaction, on a bank that has the
// tables, leaving out those on tables the bank lacks; false (and nothing
// changed) otherwise.
bool ensure(SqlConnection& db);

} // namespace BankIndexes
