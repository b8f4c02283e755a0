#include "workspace/DataNotices.h"

#include <QMutex>

namespace DataNotices {
namespace {

QMutex& mutex()
{
    static QMutex shared;
    return shared;
}

QStringList& pending()
{
    static QStringList notices;
    return notices;
}

} // namespace

void post(const QString& message)
{
    QMutexLocker lock(&mutex());
    pending().append(message);
}

QStringList take()
{
    QMutexLocker lock(&mutex());
    QStringList taken;
    taken.swap(pending());
    return taken;
}

} // namespace DataNotices
