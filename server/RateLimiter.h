#pragma once

#include <QHash>
#include <QString>

#include <chrono>
#include <mutex>

// A token bucket per key (a client address): `burst` requests at once, then
// one more every `refillEvery`. The table is bounded: when full, buckets
// that have filled up again are dropped (they hold nothing worth keeping).
class RateLimiter {
public:
    using Clock = std::chrono::steady_clock;
    struct Rate {
        int burst = 10;
        std::chrono::milliseconds refillEvery{500};
    };

    explicit RateLimiter(Rate rate, int maxTracked = 100000);

    // Takes a token: zero when there was one, else how long until there is.
    std::chrono::seconds take(const QString& key, Clock::time_point now);

private:
    struct Bucket {
        double tokens = 0;
        Clock::time_point last;
    };
    double tokensNow(const Bucket& bucket, Clock::time_point now) const;

    Rate m_rate;
    int m_maxTracked;
    std::mutex m_mutex;
    QHash<QString, Bucket> m_buckets;
};
