#pragma once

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
