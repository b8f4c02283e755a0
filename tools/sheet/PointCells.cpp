/*
 * Splits and joins tag cells around one separator pattern, which holdsSeparator shares so that it
 * agrees with split on what would break a tag.
 */
#include "tools/sheet/PointCells.h"

#include <QRegularExpression>
#include <QSet>

namespace PointCells {
namespace {

const QRegularExpression kSeparator(QStringLiteral("[、，,;；|｜\\r\\n]"));

} // namespace

QStringList split(const QString& cell)
{
    QStringList points;
    QSet<QString> seen;
    for (const QString& part : cell.split(kSeparator, Qt::SkipEmptyParts)) {
        const QString point = part.trimmed();
        // A repeated tag is skipped, so "a、b、a" gives a and b.
        if (point.isEmpty() || seen.contains(point))
            continue;
        seen.insert(point);
        points.append(point);
    }
    return points;
}

QString join(const QStringList& points)
{
    return points.join(u'、');
}

bool holdsSeparator(const QString& point)
{
    // Leading or trailing space also counts, because split would trim it away.
    return point.contains(kSeparator) || point.trimmed() != point;
}

} // namespace PointCells
