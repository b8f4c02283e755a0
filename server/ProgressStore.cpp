#include "server/ProgressStore.h"

#include "server/PostgresProgressStore.h"
#include "server/SqliteProgressStore.h"

std::unique_ptr<ProgressStore> ProgressStore::open(const QString& location)
{
    if (location.startsWith(u"postgresql://") || location.startsWith(u"postgres://"))
        return PostgresProgressStore::open(location);
    return SqliteProgressStore::open(location);
}
