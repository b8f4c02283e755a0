#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>

struct Notification {
    QString name;
    QObject* object = nullptr;
    QVariantMap userInfo;
};

// Named notifications, always delivered on the main thread (posts from other
// threads are queued there). Observers are dropped when they are destroyed.
class NotificationCenter : public QObject {
    Q_OBJECT

public:
    using Handler = std::function<void(const Notification&)>;

    static NotificationCenter& defaultCenter();

    void addObserver(QObject* observer, const QString& name, Handler handler);
    void removeObserver(QObject* observer);
    void removeObserver(QObject* observer, const QString& name);
    void post(const QString& name, QObject* object = nullptr, const QVariantMap& userInfo = {});

private:
    void deliver(const Notification& notification);

    struct Entry {
        QPointer<QObject> observer;
        QString name;
        Handler handler;
    };
    QList<Entry> m_entries;
};
