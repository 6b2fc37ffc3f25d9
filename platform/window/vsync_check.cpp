#include "platform/window/vsync_check.h"

#include <algorithm>
#include <vector>

namespace window {

bool vsync_is_real(std::span<const Clock::duration> intervals, Clock::duration expected_period) {
    constexpr std::size_t FEWEST_INTERVALS = 4;
    if (intervals.size() < FEWEST_INTERVALS) return false;
    // The median, so that one late wake-up or one early return does not decide.
    std::vector<Clock::duration> sorted(intervals.begin(), intervals.end());
    std::nth_element(sorted.begin(),
                     sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2), sorted.end());
    const auto typical = sorted[sorted.size() / 2];
    return typical * 4 >= expected_period * 3 && typical * 2 <= expected_period * 3;
}

}  // namespace window
