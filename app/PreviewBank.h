#pragma once

#include "workspace/BankLocation.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The bank a preview shows, made as it would be for publishing and installed
// as a download is: a source folder or its bank.json is checked and read as
// `orvane-bank build` does; a spreadsheet (.xlsx, .ods, .csv) is imported as
// `orvane-bank import` does and then checked the same way. The rows are built
// into a bank archive, which the installer unpacks into a subject folder,
// adding the loaders' indexes, within the archive limits a device applies.
namespace PreviewBank {

struct Built {
    bool installed = false;
    // What orvane-bank says of the source: refused rows, the check's findings,
    // and why no bank was built. Lines for the editor, in order.
    QStringList report;
    qsizetype questions = 0;
    qsizetype chapters = 0;
};

// Whether source names a spreadsheet rather than a bank source.
bool isSpreadsheet(const QString& source);

// Builds source's bank and installs it as bank, which must not be installed
// yet. A spreadsheet with refused rows is installed all the same when
// at least one question was taken: the editor sees the rows that were, after
// the report of those that were not. A check error installs nothing.
Built build(const QString& source, const BankLocation& bank, const QByteArray& passphrase);

} // namespace PreviewBank
