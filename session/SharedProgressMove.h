#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Before accounts had banks of their own, every account of the device
// answered into the one installed bank of a subject. At start-up, before
// any session, that progress is handed to the account it belongs to: the one
// whose settings name the subject as current (of several, the one whose
// settings were written last). The installed bank is copied as it is into
// that account's own copy, and then cleared; the other accounts start clean.
//
// Every step can be cut off by a crash: a copy is only put in place whole,
// the bank is cleared only once the owner's copy is there, and the next
// start finishes what was left. A bank no account names keeps its progress.
namespace SharedProgressMove {

struct Moved {
    QString folderName;
    QString userName;
};

// The subjects whose progress was handed over, and to whom.
QList<Moved> run(const QString& documentsFolder, const QString& cachesFolder,
                 const QByteArray& passphrase);

} // namespace SharedProgressMove
