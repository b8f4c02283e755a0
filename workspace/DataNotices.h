#pragma once

#include <QString>
#include <QStringList>

// What the user must hear about files that a model had to act on without
// asking: a damaged store or settings file kept aside and started afresh, a
// configured CA file that could not be used. Models (and start-up) post the
// words; the home screen shows what is pending when it appears. Any thread.
namespace DataNotices {

void post(const QString& message);
// The notices posted since the last call, oldest first; they are shown once.
QStringList take();

} // namespace DataNotices
