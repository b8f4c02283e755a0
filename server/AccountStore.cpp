#include "server/AccountStore.h"

#include "server/PostgresAccountStore.h"
#include "server/SqliteAccountStore.h"

std::unique_ptr<AccountStore> AccountStore::open(const QString& location)
{
    if (location.startsWith(u"postgresql://") || location.startsWith(u"postgres://"))
        return PostgresAccountStore::open(location);
    return SqliteAccountStore::open(location);
}
