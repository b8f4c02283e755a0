#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// An index of the question texts of an installed bank, so a keyword search
// does not read every question. Chinese text has no word breaks, so it keeps,
// for every pair of adjacent characters, the questions holding that pair (in
// the bank's table order). It lives in a plain SQLite file beside the
// installed bank, never inside a bank, and records which state of the bank
// file it was made from: a replaced bank leaves it stale until rebuilt.
// Every function may run on any thread and opens its own connections.
namespace SearchIndex {

// The index file of the bank at installedBankPath.
QString pathFor(const QString& installedBankPath);

// Whether the index at indexPath was made from the bank file as it is now.
bool isCurrent(const QString& installedBankPath, const QString& indexPath);

// Builds the index when it is missing or stale; true when it is current
// afterwards. Seconds on a large bank: never on the main thread. While another
// build runs in this process it returns false at once instead of waiting.
bool ensure(const QString& installedBankPath, const QByteArray& passphrase,
            const QString& indexPath);

// The ids of the questions that hold every character pair of keyword, in
// table order, from the first-th such question on, at most count of them: a
// superset of those whose text contains keyword (exactly those for two
// characters). Nothing when the index is not current or keyword has fewer
// than two characters (the index cannot answer; the caller reads the bank).
std::optional<QStringList> candidates(const QString& installedBankPath, const QString& indexPath,
                                      const QString& keyword, qsizetype first, qsizetype count);

} // namespace SearchIndex
