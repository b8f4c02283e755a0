#pragma once

#include "prep/SyncRecords.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// Which texts of notes a page of the service's changes leaves behind, so that
// no text a candidate wrote is lost when two devices changed one note.
namespace NoteVersions {

// A note as this device holds it, with the stamp of its text when it has one.
struct Held {
    QString text;
    std::optional<SyncStamp> stamp;
};

// For each question whose note the page changes, the texts the question does
// not keep, each once (empty texts are no loss). later is what of the page
// beats what is held; its note, when it has one, is what the question keeps.
// - Another device's text that lost is kept.
// - The text held here is kept when this device wrote it (or it came before
//   sync) and another device's text replaces it. A text that came from
//   another device and is replaced by a later one is that note's ordinary
//   progress, as is this device's own change coming back.
QList<NoteVersion> setAside(const QList<SyncChange>& page, const QList<SyncChange>& later,
                            const QHash<QString, Held>& held, const QString& thisDevice,
                            const QDateTime& now);

} // namespace NoteVersions
