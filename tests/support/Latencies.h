#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

// Latency figures that tests and benchmarks print.
namespace Latencies {

inline double milliseconds(std::chrono::steady_clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

// The given fraction's percentile (0.99 for the p99) of values, nearest rank; 0 for none.
inline double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto index = std::size_t(fraction * double(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

} // namespace Latencies
