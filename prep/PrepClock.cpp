/*
 * Serves the current moment from a replaceable source behind one mutex, so a test can swap the
 * clock while other threads read it; without a source, the system clock answers.
 */
#include "prep/PrepClock.h"

#include <QMutex>

namespace PrepClock {
namespace {

QMutex& lock()
{
    static QMutex mutex;
    return mutex;
}

std::function<QDateTime()>& source()
{
    static std::function<QDateTime()> current;
    return current;
}

} // namespace

QDateTime now()
{
    QMutexLocker locked(&lock());
    // The source runs while the lock is held, so a source must not call now or setSource itself,
    // or it would wait on its own lock.
    return source() ? source()() : QDateTime::currentDateTime();
}

QDate today()
{
    return now().date();
}

void setSource(std::function<QDateTime()> replacement)
{
    QMutexLocker locked(&lock());
    source() = std::move(replacement);
}

} // namespace PrepClock
