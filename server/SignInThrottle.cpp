#include "server/SignInThrottle.h"

#include <algorithm>

QString SignInThrottle::pairKey(const QString& account, const QString& address)
{
    // Neither an account name nor an address holds a newline.
    return account + u'\n' + address;
}

int SignInThrottle::countIn(const Table& table, const QString& key, Clock::time_point now) const
{
    const auto found = table.constFind(key);
    if (found == table.cend() || now - found->last > m_policy.forgetAfter)
        return 0;
    return found->count;
}

std::chrono::seconds SignInThrottle::waitFor(const Table& table, const QString& key, int free,
                                             Clock::time_point now) const
{
    const int count = countIn(table, key, now);
    if (count <= free)
        return std::chrono::seconds(0);
    const int doublings = std::min(count - free - 1, 30);
    const std::chrono::seconds wait =
        std::min(m_policy.longestWait, m_policy.firstWait * (1L << doublings));
    const auto remaining = table.value(key).last + wait - now;
    if (remaining <= Clock::duration::zero())
        return std::chrono::seconds(0);
    return std::chrono::ceil<std::chrono::seconds>(remaining);
}

SignInThrottle::Verdict SignInThrottle::verdict(const QString& account, const QString& address,
                                                Clock::time_point now)
{
    std::lock_guard lock(m_mutex);
    const QString pair = pairKey(account, address);
    const bool overBudget = countIn(m_accounts, account, now) > m_policy.accountBudget;
    const bool ownFailures = countIn(m_pairs, pair, now) > 0;
    Verdict verdict;
    verdict.refuseFor =
        std::max(waitFor(m_pairs, pair, overBudget ? 1 : m_policy.freeFailuresPerPair, now),
                 waitFor(m_addresses, address, m_policy.freeFailuresPerAddress, now));
    if (overBudget && !ownFailures)
        verdict.slowBy = m_policy.slowdown;
    return verdict;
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
    add(m_pairs, pairKey(account, address), now);
    add(m_addresses, address, now);
    add(m_accounts, account, now);
}

void SignInThrottle::recordSuccess(const QString& account, const QString& address)
{
    std::lock_guard lock(m_mutex);
    m_pairs.remove(pairKey(account, address));
}
