/*
 * Grabs source as drawn into a label inside parent, placed through global coordinates over
 * source's spot and raised above its siblings.
 */
#include "platform/Snapshot.h"

QLabel* makeSnapshotView(QWidget* source, QWidget* parent)
{
    auto* snapshot = new QLabel(parent);
    snapshot->setObjectName(QStringLiteral("snapshot"));
    snapshot->setPixmap(source->grab());
    snapshot->setGeometry(
        QRect(parent->mapFromGlobal(source->mapToGlobal(QPoint(0, 0))), source->size()));
    snapshot->show();
    snapshot->raise();
    return snapshot;
}
