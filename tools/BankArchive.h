#pragma once

#include "tools/BankContent.h"
#include "tools/BankSchema.h"

#include <QByteArray>
#include <QString>

// The archive a bank is published as: "MedicalDB.db" and "images.zip" (whose
// entries are "images/<name>") in one zip. The archive appears at its path
// whole or not at all.
namespace BankArchive {

// An error text, empty on success.
QString build(const BankContent& content, const QString& archivePath, const QByteArray& passphrase,
              const BankSchema::Layout& layout = {});

} // namespace BankArchive
