#pragma once

#include <QByteArray>
#include <QString>

// A user's progress lives in the bank's question rows. When a bank is
// replaced by a newer one, the answers, favourite marks and notes are
// carried over by question id.
namespace BankUserData {

// Copies userStatus, userAnswer, userFav and userNote of every question the
// user touched in the old bank onto the question with the same id in the new
// one, in one transaction. False when either bank cannot be read or written.
bool carry(const QString& oldBankPath, const QString& newBankPath, const QByteArray& passphrase);

} // namespace BankUserData
