#include "server/RateLimiter.h"

#include <algorithm>
#include <cmath>

RateLimiter::RateLimiter(Rate rate, int maxTracked) : m_rate(rate), m_maxTracked(maxTracked)
{
    m_rate.burst = std::max(1, m_rate.burst);
    m_rate.refillEvery = std::max(m_rate.refillEvery, std::chrono::milliseconds(1));
}

double RateLimiter::tokensNow(const Bucket& bucket, Clock::time_point now) const
{
    const double refilled = std::chrono::duration<double>(now - bucket.last) /
                            std::chrono::duration<double>(m_rate.refillEvery);
    return std::min(double(m_rate.burst), bucket.tokens + std::max(0.0, refilled));
}

std::chrono::seconds RateLimiter::take(const QString& key, Clock::time_point now)
{
    std::lock_guard lock(m_mutex);
    auto found = m_buckets.find(key);
    if (found == m_buckets.end()) {
        if (m_buckets.size() >= m_maxTracked) {
            m_buckets.removeIf([&](const QHash<QString, Bucket>::iterator& it) {
                return tokensNow(*it, now) >= m_rate.burst;
            });
            // Still full: a flood of addresses. Forget them rather than grow.
            if (m_buckets.size() >= m_maxTracked)
                m_buckets.clear();
        }
        found = m_buckets.insert(key, Bucket{double(m_rate.burst), now});
    }
    // Only a granted request moves the bucket on: a refused one neither
    // spends nor resets anything.
    Bucket& bucket = *found;
    const double tokens = tokensNow(bucket, now);
    if (tokens >= 1) {
        bucket.tokens = tokens - 1;
        bucket.last = now;
        return std::chrono::seconds(0);
    }
    const double wait = (1 - tokens) * std::chrono::duration<double>(m_rate.refillEvery).count();
    return std::chrono::seconds(std::max<qint64>(1, qint64(std::ceil(wait))));
}
