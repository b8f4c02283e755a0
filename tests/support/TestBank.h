#pragma once

#include "tools/BankContent.h"

#include <QByteArray>
#include <QString>

// Small banks written for a test, as real encrypted database files.
namespace TestBank {

QByteArray passphrase();

// Writes content to a new database at path with the bank passphrase; fails the test otherwise.
void write(const BankContent& content, const QString& path);

// A few rows to build on: two chapters under one parent, a single-choice
// group, a shared-stem group of three, type names and a guide section.
BankContent small();

} // namespace TestBank
