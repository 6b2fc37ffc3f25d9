#include "platform/window/survival/descriptor_headroom.h"

#include <fcntl.h>
#include <sys/resource.h>

#include <algorithm>
#include <climits>

namespace window {

int free_descriptors() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return INT_MAX;
    // Only the lowest numbers are looked at: beyond them there is room
    // enough whatever is open.
    constexpr rlim_t LOOKED_AT = 1024;
    const int looked_at = static_cast<int>(std::min(limit.rlim_cur, LOOKED_AT));
    int open = 0;
    for (int fd = 0; fd < looked_at; ++fd) {
        if (fcntl(fd, F_GETFD) != -1) ++open;
    }
    return static_cast<int>(std::min<rlim_t>(limit.rlim_cur, INT_MAX)) - open;
}

std::string with_open_files_cause(std::string failure) {
    if (free_descriptors() < DESCRIPTORS_A_WINDOW_NEEDS) failure += ": too many open files";
    return failure;
}

}  // namespace window
