#pragma once

#include "tests/support/PostgresProcess.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

// The service's two kinds of store, for tests that run on both: the embedded
// SQLite file and a shared PostgreSQL database.
enum class Store { Sqlite, Postgres };

inline const char* nameOf(Store store)
{
    return store == Store::Sqlite ? "sqlite" : "postgresql";
}

inline std::string storeName(const ::testing::TestParamInfo<Store>& info)
{
    return nameOf(info.param);
}

inline void PrintTo(Store store, std::ostream* out)
{
    *out << nameOf(store);
}

// A new database on the shared PostgreSQL for one test, named after prefix;
// uri is its address. The test is skipped when PostgreSQL is not here, and
// fails when the database cannot be made; uri is left empty then.
inline void makePostgresDatabase(const QString& prefix, QString& uri)
{
    PostgresProcess& postgres = PostgresProcess::shared();
    if (!postgres.isRunning())
        GTEST_SKIP() << "no PostgreSQL here: " << postgres.problem().toStdString();
    static int databases = 0;
    uri = postgres.createDatabase(QStringLiteral("%1_%2").arg(prefix).arg(++databases));
    ASSERT_FALSE(uri.isEmpty()) << "cannot make a PostgreSQL database";
}
