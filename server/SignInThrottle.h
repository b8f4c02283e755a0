#pragma once

#include <QHash>
#include <QString>

#include <chrono>
#include <mutex>

// Slows repeated failed sign-ins, per account and per client address: a few
// failures are free, then each further one doubles the wait before the next
// attempt is even checked (so a guesser costs no hashing). A success clears
// the account's record; records are forgotten some time after their last
// failure, and the table is bounded.
class SignInThrottle {
public:
    using Clock = std::chrono::steady_clock;
    struct Policy {
        int freeFailuresPerAccount = 5;
        int freeFailuresPerAddress = 30;
        std::chrono::seconds firstWait{1};
        std::chrono::seconds longestWait{300};
        std::chrono::seconds forgetAfter{900};
        int maxTracked = 100000;
    };

    explicit SignInThrottle(Policy policy) : m_policy(policy) {}

    // How long before this account or address may try again; zero when now.
    std::chrono::seconds waitBefore(const QString& account, const QString& address,
                                    Clock::time_point now);
    void recordFailure(const QString& account, const QString& address, Clock::time_point now);
    void recordSuccess(const QString& account);

private:
    struct Failures {
        int count = 0;
        Clock::time_point last;
    };
    using Table = QHash<QString, Failures>;

    std::chrono::seconds waitFor(const Table& table, const QString& key, int free,
                                 Clock::time_point now) const;
    void add(Table& table, const QString& key, Clock::time_point now);

    Policy m_policy;
    std::mutex m_mutex;
    Table m_accounts;
    Table m_addresses;
};
