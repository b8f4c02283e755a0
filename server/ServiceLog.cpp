#include "server/ServiceLog.h"

#include <utility>

Q_LOGGING_CATEGORY(lcService, "orvane.server")

bool LogBudget::admit()
{
    std::unique_lock lock(m_mutex);
    const Clock::time_point now = Clock::now();
    if (now - m_windowStart >= std::chrono::seconds(1)) {
        m_windowStart = now;
        m_inWindow = 0;
    }
    if (m_inWindow >= m_linesPerSecond) {
        ++m_leftOut;
        return false;
    }
    ++m_inWindow;
    const std::uint64_t leftOut = std::exchange(m_leftOut, 0);
    lock.unlock();
    if (leftOut > 0)
        qCInfo(lcService, "%llu more connection lines left out (at most %d a second)",
               static_cast<unsigned long long>(leftOut), m_linesPerSecond);
    return true;
}
