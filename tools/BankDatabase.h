#pragma once

#include "tools/BankContent.h"
#include "tools/BankSchema.h"

#include <QByteArray>
#include <QString>

#include <optional>

// Writing bank rows into a new encrypted database file and reading them back.
namespace BankDatabase {

// Creates the database at path (which must not exist yet) with every table and
// row of content, keyed with the passphrase. An error text, empty on success.
QString write(const BankContent& content, const QString& path, const QByteArray& passphrase,
              const BankSchema::Layout& layout = {});

struct ReadResult {
    std::optional<BankContent> content;
    QString error;
};

// Reads every row of every bank table; a table the file lacks reads as empty.
ReadResult read(const QString& path, const QByteArray& passphrase);

} // namespace BankDatabase
