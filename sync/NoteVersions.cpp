#include "sync/NoteVersions.h"

#include "sync/SyncWire.h"

#include <QSet>

namespace NoteVersions {
namespace {

// The note's text when change sets a note; nothing for any other field.
std::optional<QString> noteText(const SyncChange& change)
{
    const std::optional<QuestionFieldChange> field = SyncWire::toQuestionField(change);
    if (!field || field->field != QuestionFieldChange::Field::Note)
        return std::nullopt;
    return field->value.value_or(QString());
}

} // namespace

QList<NoteVersion> setAside(const QList<SyncChange>& page, const QList<SyncChange>& later,
                            const QHash<QString, Held>& held, const QString& thisDevice,
                            const QDateTime& now)
{
    QHash<QString, QString> kept;
    for (auto note = held.cbegin(); note != held.cend(); ++note)
        kept.insert(note.key(), note->text);
    for (const SyncChange& change : later) {
        if (const std::optional<QString> text = noteText(change))
            kept.insert(change.key, *text);
    }
    QList<NoteVersion> versions;
    QSet<std::pair<QString, QString>> told;
    const auto keep = [&](const QString& questionId, const QString& text, qint64 writtenAt) {
        if (text.isEmpty() || text == kept.value(questionId) ||
            told.contains(std::pair(questionId, text)))
            return;
        told.insert(std::pair(questionId, text));
        versions.append({questionId, text, writtenAt, now});
    };
    for (const SyncChange& change : page) {
        const std::optional<QString> text = noteText(change);
        if (!text || change.stamp.device == thisDevice)
            continue;
        if (const auto note = held.constFind(change.key);
            note != held.cend() && (!note->stamp || note->stamp->device == thisDevice))
            keep(change.key, note->text, note->stamp ? note->stamp->time : 0);
        keep(change.key, *text, change.stamp.time);
    }
    return versions;
}

} // namespace NoteVersions
