#pragma once

#include <QStringList>

// The tables of a question bank database, as the bank tool creates them.
namespace BankSchema {

QStringList tableNames();
// CREATE statements for the tables and the indexes the loaders rely on.
QStringList createStatements();

} // namespace BankSchema
