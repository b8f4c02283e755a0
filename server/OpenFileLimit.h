#pragma once

#include <cstddef>

// The process's limit on open files (RLIMIT_NOFILE).
namespace OpenFileLimit {

// Raises the soft limit towards `wanted`, as far as the hard limit allows;
// the soft limit in force afterwards.
std::size_t raiseTo(std::size_t wanted);

} // namespace OpenFileLimit
