#pragma once

#include <QLoggingCategory>

#include <chrono>
#include <cstdint>
#include <mutex>

// The service's developer log: refused, timed-out and broken connections, one
// line each. Lines name addresses and paths, never a query, a header value or
// a body (sign-ins carry their digest in the query).
Q_DECLARE_LOGGING_CATEGORY(lcService)

// How many of those lines a server writes a second. A flood of refusals
// would otherwise cost a write to the log for every connection turned away,
// on the very threads that turn them away; beyond the budget a line costs a
// counter, and the next line written is preceded by how many were left out.
class LogBudget {
public:
    explicit LogBudget(int linesPerSecond) : m_linesPerSecond(linesPerSecond) {}

    // Whether a line may be written now.
    bool admit();

private:
    using Clock = std::chrono::steady_clock;

    const int m_linesPerSecond;
    std::mutex m_mutex;
    Clock::time_point m_windowStart;
    int m_inWindow = 0;
    std::uint64_t m_leftOut = 0;
};
