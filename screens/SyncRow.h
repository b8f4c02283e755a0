#pragma once

#include "sync/SyncController.h"

#include <QDateTime>
#include <QString>

// What the 同步 row in 更多功能 says of the account's sync.
namespace SyncRow {

// The row's short state at now: syncing, changes waiting (offline or not),
// a sign-in needed, or when the last sync was.
QString detail(const SyncController::Status& status, bool hasAccess,
               const QDateTime& now = QDateTime::currentDateTime());
inline QString detail(const SyncController& sync)
{
    return detail(sync.status(), sync.hasAccess());
}
// Told when the row is pressed without a sync service (the preview).
QString unavailable();

} // namespace SyncRow
