#pragma once

#include <QHash>
#include <QString>

#include <chrono>
#include <mutex>

// Slows repeated failed sign-ins without letting strangers lock an account:
//  - per (account, client address): a few failures are free, then each
//    further one doubles the wait before that address may try that account
//    again (refused before any hashing);
//  - per client address, over all accounts: the same, with more free
//    failures, for an address guessing many names;
//  - per account, over all addresses: a budget far above the first. Beyond
//    it, an address with failures of its own on the account has only one
//    free failure, and an address with none is slowed, never refused, so
//    the owner still signs in from anywhere else.
// A success clears that address's failures on the account; records are
// forgotten some time after their last failure, and the tables are bounded.
class SignInThrottle {
public:
    using Clock = std::chrono::steady_clock;
    struct Policy {
        int freeFailuresPerPair = 5;
        int freeFailuresPerAddress = 30;
        int accountBudget = 100;
        std::chrono::milliseconds slowdown{1000};
        std::chrono::seconds firstWait{1};
        std::chrono::seconds longestWait{300};
        std::chrono::seconds forgetAfter{900};
        int maxTracked = 100000;
    };
    // What an attempt meets: refused for a while, or checked after a delay.
    struct Verdict {
        std::chrono::seconds refuseFor{0};
        std::chrono::milliseconds slowBy{0};
    };

    explicit SignInThrottle(Policy policy) : m_policy(policy) {}

    Verdict verdict(const QString& account, const QString& address, Clock::time_point now);
    void recordFailure(const QString& account, const QString& address, Clock::time_point now);
    void recordSuccess(const QString& account, const QString& address);

private:
    struct Failures {
        int count = 0;
        Clock::time_point last;
    };
    using Table = QHash<QString, Failures>;

    int countIn(const Table& table, const QString& key, Clock::time_point now) const;
    std::chrono::seconds waitFor(const Table& table, const QString& key, int free,
                                 Clock::time_point now) const;
    void add(Table& table, const QString& key, Clock::time_point now);
    static QString pairKey(const QString& account, const QString& address);

    Policy m_policy;
    std::mutex m_mutex;
    Table m_pairs;
    Table m_addresses;
    Table m_accounts;
};
