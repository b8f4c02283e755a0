#pragma once

#include "tools/BankContent.h"

#include <QString>
#include <QStringList>

#include <vector>

// The check a bank source passes before it is built: faults that make a
// question unanswerable are errors and stop the build; what only looks wrong
// is a warning and is listed. Places are named as in the source document
// ("chapters[0].children[1].groups[0].questions[2].answer") with the chapter
// and the start of the question beside them; messages are plain Chinese.
namespace BankCheck {

enum class Severity { Error, Warning };

struct Finding {
    Severity severity;
    QString place;
    QString message;
};

// A type needs this many one-letter keys before its letters are weighed.
inline constexpr int kBalanceMinimum = 20;
// A 考点 longer than this is warned of.
inline constexpr int kLongestPoint = 20;

// The rows in source order; pictureNames are the files of the images folder,
// relative to it and "/"-separated.
std::vector<Finding> check(const BankContent& content, const QStringList& pictureNames);

struct SourceResult {
    std::vector<Finding> findings;
    QString error; // the source could not be read at all
};

// Reads a source file or folder (as build does) and checks it.
SourceResult checkSource(const QString& sourcePath);

// One line: "错误 place：message" or "提醒 place：message".
QString describe(const Finding& finding);

qsizetype errorCount(const std::vector<Finding>& findings);

} // namespace BankCheck
