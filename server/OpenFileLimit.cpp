#include "server/OpenFileLimit.h"

#include <algorithm>
#include <limits>

#include <sys/resource.h>

namespace OpenFileLimit {

std::size_t raiseTo(std::size_t wanted)
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 0;
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < wanted) {
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max == RLIM_INFINITY
                              ? rlim_t(wanted)
                              : std::min(rlim_t(wanted), limit.rlim_max);
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0)
            limit = raised;
    }
    return limit.rlim_cur == RLIM_INFINITY ? std::numeric_limits<std::size_t>::max()
                                           : std::size_t(limit.rlim_cur);
}

} // namespace OpenFileLimit
