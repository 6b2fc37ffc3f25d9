#include "platform/window/frame_pacer.h"

#include <algorithm>
#include <vector>

namespace window {

using Clock = FramePacer::Clock;

Clock::time_point FramePacer::next_present_at() const {
    return last_ ? *last_ + period_ : Clock::time_point::min();
}

void FramePacer::presented(Clock::time_point when) {
    if (last_) {
        const auto due = *last_ + period_;
        // On time, or late by less than a period: stay on the beat, so that
        // small delays of waking up do not add up to a slower rate.
        if (when >= due && when < due + period_) {
            last_ = due;
            return;
        }
    }
    last_ = when;
}

Clock::duration refresh_period_of(int refresh_rate_hz) {
    constexpr int DEFAULT_HZ = 60;
    constexpr int LOWEST_HZ = 20;
    constexpr int HIGHEST_HZ = 500;
    const int hz = (refresh_rate_hz >= LOWEST_HZ && refresh_rate_hz <= HIGHEST_HZ) ? refresh_rate_hz
                                                                                   : DEFAULT_HZ;
    return std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(1)) / hz;
}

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
