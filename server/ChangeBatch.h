#pragma once

#include "server/ProgressStore.h"

#include <QByteArray>
#include <QString>

#include <vector>

// The body of "POST /sync/v1/changes", read and checked whole before
// anything is stored:
// {"subject": "…", "changes": [{"id", "device", "counter", "time", "kind",
// "key", "value"}, …]}. Ids and devices are short words of letters, digits
// and "._:-"; a kind is letters; a key is short text without control
// characters or half surrogate pairs; a value is any JSON up to 16 KiB.
struct ChangeBatch {
    static constexpr int kMaxChanges = 1000;
    static constexpr qsizetype kMaxValueBytes = 16 * 1024;

    QString subject;
    std::vector<ProgressChange> changes;
    QString error; // what is wrong with the body, for the reply; empty when it was read

    // Times later than now (ms since the epoch) are brought back to now, so
    // a device whose clock runs ahead cannot win every later merge.
    static ChangeBatch read(const QByteArray& body, qint64 now);
    // A subject as a request names it: short text without control characters
    // or half surrogate pairs.
    static bool isSubject(const QString& subject);
};
