#pragma once

#include <QString>
#include <QStringList>

// A 考点 cell: the question's tags as people type them, several to a cell.
namespace PointCells {

// The tags of a cell, split at 、，,;；|｜ and line breaks, each trimmed;
// empty tags and repeats are dropped, the first place of a tag is kept.
QStringList split(const QString& cell);

// The cell for tags, joined with "、".
QString join(const QStringList& points);

// Whether a tag holds a separator, so that a cell cannot carry it whole.
bool holdsSeparator(const QString& point);

} // namespace PointCells
