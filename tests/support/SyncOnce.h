#pragma once

#include "sync/SyncRun.h"
#include "tests/support/ServerProcess.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

// One sync run of a device (its store and bank) to its end, as the app runs
// one; a run that does not end within timeoutMs fails the test and counts as
// offline.
inline SyncOutcome syncOnce(const SyncTarget& target, std::shared_ptr<UserStore> store,
                            DatabaseManager& bank, int timeoutMs = 30000)
{
    SyncRun run(target, std::move(store), bank);
    std::optional<SyncOutcome> outcome;
    QObject::connect(&run, &SyncRun::finished, &run,
                     [&outcome](const SyncOutcome& ended) { outcome = ended; });
    run.start();
    EXPECT_TRUE(waitUntil([&] { return outcome.has_value(); }, timeoutMs));
    return outcome.value_or(SyncOutcome{SyncOutcome::Kind::Offline, QStringLiteral("no end")});
}
