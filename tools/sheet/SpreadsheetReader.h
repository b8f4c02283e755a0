#pragma once

#include "tools/sheet/SheetGrid.h"

#include <QByteArray>
#include <QString>

#include <vector>

// Reads a workbook (.xlsx, .ods) or a CSV file (UTF-8 or GB18030, told apart
// by whether the bytes are valid UTF-8) into its sheets, with LibreOffice's
// import library.
namespace SpreadsheetReader {

struct Result {
    std::vector<SheetGrid> sheets;
    QString error;    // in plain Chinese, when nothing could be read
    QString encoding; // a CSV file's encoding: "UTF-8" or "GB18030"
};

Result read(const QString& path);

// A CSV file's bytes as UTF-8 (a byte-order mark dropped), the encoding's
// name in *encoding; a null array when they are neither UTF-8 nor GB18030.
QByteArray csvAsUtf8(const QByteArray& bytes, QString* encoding);

} // namespace SpreadsheetReader
