#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

// One change to a candidate's progress as a device sent it. The service
// keeps and hands out changes; merging them is each device's business.
struct ProgressChange {
    QString id;         // the device's name for it: a resend carries the same id
    QString device;     // the device that made it
    qint64 counter = 0; // that device's count of its changes
    qint64 time = 0;    // ms since the epoch by the device's clock, never past the service's
    QString kind;       // what changed: "status", "note", "log", …
    QString key;        // of what: a question id, a paper id, …
    QByteArray value;   // compact JSON
};

struct StoredChange {
    qint64 seq = 0; // the service's order: the cursor a device reads on from
    ProgressChange change;
};

// Every account's progress changes, per subject, in the order they arrived.
// A change id the account has sent before is skipped, so a batch sent twice
// (an answer lost on the way back) is stored once.
class ProgressStore {
public:
    struct Appended {
        int accepted = 0;
        int duplicates = 0;
    };

    virtual ~ProgressStore() = default;

    // As AccountStore::open: PostgreSQL for "postgresql://…", else a SQLite
    // file readable by its owner only. Nothing when it cannot be opened.
    static std::unique_ptr<ProgressStore> open(const QString& location);

    // All of the batch or none of it; nothing when the store failed.
    virtual std::optional<Appended> append(const QString& account, const QString& subject,
                                           const std::vector<ProgressChange>& changes) = 0;
    // Up to limit changes after the cursor, oldest first; nothing when the store failed.
    virtual std::optional<std::vector<StoredChange>>
    changesSince(const QString& account, const QString& subject, qint64 cursor, int limit) = 0;
};
