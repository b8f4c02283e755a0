#include "platform/core/NotificationCenter.h"

#include <QCoreApplication>
#include <QThread>

NotificationCenter& NotificationCenter::defaultCenter()
{
    static NotificationCenter* center = [] {
        auto* made = new NotificationCenter;
        made->moveToThread(QCoreApplication::instance()->thread());
        return made;
    }();
    return *center;
}

void NotificationCenter::addObserver(QObject* observer, const QString& name, Handler handler)
{
    m_entries.append({observer, name, std::move(handler)});
    connect(observer, &QObject::destroyed, this, [this, observer] { removeObserver(observer); });
}

void NotificationCenter::removeObserver(QObject* observer)
{
    m_entries.removeIf(
        [observer](const Entry& e) { return e.observer.isNull() || e.observer == observer; });
}

void NotificationCenter::removeObserver(QObject* observer, const QString& name)
{
    m_entries.removeIf([&](const Entry& e) { return e.observer == observer && e.name == name; });
}

void NotificationCenter::post(const QString& name, QObject* object, const QVariantMap& userInfo)
{
    const Notification notification{name, object, userInfo};
    if (QThread::currentThread() == thread())
        deliver(notification);
    else
        QMetaObject::invokeMethod(
            this, [this, notification] { deliver(notification); }, Qt::QueuedConnection);
}

void NotificationCenter::deliver(const Notification& notification)
{
    // Handlers may add or remove observers: work on a copy.
    const QList<Entry> entries = m_entries;
    for (const Entry& entry : entries) {
        if (entry.name == notification.name && entry.observer)
            entry.handler(notification);
    }
}
