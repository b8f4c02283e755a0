#pragma once

#include "tools/BankContent.h"

#include <QString>

// Writes a bank as a source folder that build reads: "bank.json" and the
// content's pictures copied into "images/". The folder must be new or empty,
// so that no earlier source is overwritten.
namespace SourceFolder {

// An error text, empty on success.
QString write(const BankContent& content, const QString& folder);

} // namespace SourceFolder
