#include "server/SignInThrottle.h"

#include <algorithm>

std::chrono::seconds SignInThrottle::waitFor(const Table& table, const QString& key, int free,
                                             Clock::time_point now) const
{
    const auto found = table.constFind(key);
    if (found == table.cend() || found->count <= free)
        return std::chrono::seconds(0);
    const int doublings = std::min(found->count - free - 1, 30);
    const std::chrono::seconds wait =
        std::min(m_policy.longestWait, m_policy.firstWait * (1L << doublings));
    const auto remaining = found->last + wait - now;
    if (remaining <= Clock::duration::zero())
        return std::chrono::seconds(0);
    return std::chrono::ceil<std::chrono::seconds>(remaining);
}

std::chrono::seconds SignInThrottle::waitBefore(const QString& account, const QString& address,
                                                Clock::time_point now)
{
    std::lock_guard lock(m_mutex);
    return std::max(waitFor(m_accounts, account, m_policy.freeFailuresPerAccount, now),
                    waitFor(m_addresses, address, m_policy.freeFailuresPerAddress, now));
}

void SignInThrottle::add(Table& table, const QString& key, Clock::time_point now)
{
    if (table.size() >= m_policy.maxTracked) {
        table.removeIf(
            [&](const Table::iterator& it) { return now - it->last > m_policy.forgetAfter; });
        // Still full: a flood of names. Start over rather than grow without end.
        if (table.size() >= m_policy.maxTracked)
            table.clear();
    }
    Failures& failures = table[key];
    if (failures.count > 0 && now - failures.last > m_policy.forgetAfter)
        failures.count = 0;
    ++failures.count;
    failures.last = now;
}

void SignInThrottle::recordFailure(const QString& account, const QString& address,
                                   Clock::time_point now)
{
    std::lock_guard lock(m_mutex);
    add(m_accounts, account, now);
    add(m_addresses, address, now);
}

void SignInThrottle::recordSuccess(const QString& account)
{
    std::lock_guard lock(m_mutex);
    m_accounts.remove(account);
}
