#pragma once

#include <QList>
#include <QStringList>

namespace UserStoreSchema {

// The schema's history, oldest first: migration i brings version i to i + 1.
// Released steps never change; a new table or column is a new step.
const QList<QStringList>& migrations();

} // namespace UserStoreSchema
