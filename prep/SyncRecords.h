#pragma once

#include <QDateTime>
#include <QJsonValue>
#include <QString>

#include <compare>
#include <tuple>

// When and where a value was set: a device's clock (ms since the epoch, never
// past the service's), the device, and that device's count of its changes.
// Of two values of one field the later stamp wins; equal times are settled
// by device, then counter, so every device picks the same winner.
struct SyncStamp {
    qint64 time = 0;
    QString device;
    qint64 counter = 0;

    auto operator<=>(const SyncStamp& other) const
    {
        if (auto order = time <=> other.time; order != 0)
            return order;
        if (auto order = device.compare(other.device) <=> 0; order != 0)
            return order;
        return counter <=> other.counter;
    }
    bool operator==(const SyncStamp&) const = default;
};

// One change of the candidate's progress as devices exchange it: what field
// (kind and key) took what value, and its stamp. The id names it on every
// device and on the service, so a change sent twice is kept once.
struct SyncChange {
    QString id;
    SyncStamp stamp;
    QString kind; // a question's "verdict", "favourite", "note"; a subject's "examDate"
    QString key;  // the question id; the subject for a subject's own fields
    QJsonValue value;

    bool operator==(const SyncChange&) const = default;
};

// A change made here, before the journal stamps it.
struct LocalChange {
    QString kind;
    QString key;
    QJsonValue value;

    bool operator==(const LocalChange&) const = default;
};

// Where a subject's sync stands on this device.
struct SyncState {
    qint64 cursor = 0;   // the service's sequence number read up to
    bool seeded = false; // the progress made before sync began is queued
    QDateTime lastSync;  // invalid: never
    int waiting = 0;     // changes made here not yet on the service
};

// A text of a question's note that sync did not keep: the note it replaced
// here, or another device's text that lost to the note held here. Kept so
// the candidate can read it again, and put it back (笔记历史).
struct NoteVersion {
    QString questionId;
    QString text;
    qint64 writtenAt = 0; // when it was written, ms since the epoch; 0: not known
    QDateTime setAside;   // when sync set it aside

    bool operator==(const NoteVersion&) const = default;
};
