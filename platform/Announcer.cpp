#include "platform/Announcer.h"

#include "platform/AccessibleControls.h"

#include <QAccessible>
#include <QWidget>

namespace {

const QString kRegionName = QStringLiteral("accessibleAnnouncement");

QWidget* regionOf(const QWidget* context)
{
    return context->window()->findChild<QWidget*>(kRegionName, Qt::FindDirectChildrenOnly);
}

} // namespace

void Announcer::announce(QWidget* context, const QString& text)
{
    QWidget* window = context->window();
    QWidget* region = regionOf(window);
    if (!region) {
        region = new QWidget(window);
        region->setObjectName(kRegionName);
        AccessibleControls::setRole(region, QAccessible::AlertMessage);
        region->setAttribute(Qt::WA_TransparentForMouseEvents);
        region->setFocusPolicy(Qt::NoFocus);
        region->setGeometry(0, 0, 1, 1);
    }
    // Under everything else of the window, where nobody sees or presses it.
    region->lower();
    region->hide();
    region->setAccessibleName(text);
    region->show();
    if (QAccessible::isActive()) {
        QAccessibleEvent alert(region, QAccessible::Alert);
        QAccessible::updateAccessibility(&alert);
    }
}

QString Announcer::lastAnnouncement(const QWidget* context)
{
    const QWidget* region = regionOf(context->window());
    return region ? region->accessibleName() : QString();
}
