/*
 * Keeps the latest intervals between frame moments in a ring and takes medians from copies of it,
 * since sorting in place would lose which interval is oldest.
 */
#include "platform/core/frame_period.h"

#include <algorithm>

void FramePeriod::frame_at(Deadline moment) {
    // A moment not later than the last adds no interval, yet the next one is measured from it.
    if (last_ && moment > *last_) {
        intervals_[next_] = moment - *last_;
        next_ = (next_ + 1) % KEPT;
        count_ = std::min(count_ + 1, KEPT);
    }
    last_ = moment;
}

std::optional<Clock::duration> FramePeriod::period() const {
    if (count_ < FEWEST) return std::nullopt;
    std::array<Clock::duration, KEPT> sorted = intervals_;
    // Slots past `count_` are still zero and would drag the median down.
    const auto end = sorted.begin() + static_cast<std::ptrdiff_t>(count_);
    // With four intervals this is index 2, the upper of the middle two.
    const std::size_t middle = count_ / 2;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(middle), end);
    return sorted[middle];
}

std::optional<Clock::duration> FramePeriod::spread() const {
    const std::optional<Clock::duration> typical = period();
    if (!typical) return std::nullopt;
    std::array<Clock::duration, KEPT> distances{};
    // Intervals of 16, 17 and 30 ms have period 17, distances 1, 0 and 13, so spread 1.
    for (std::size_t i = 0; i < count_; ++i) {
        const Clock::duration off = intervals_[i] - *typical;
        distances[i] = off < Clock::duration::zero() ? -off : off;
    }
    const auto end = distances.begin() + static_cast<std::ptrdiff_t>(count_);
    const std::size_t middle = count_ / 2;
    std::nth_element(distances.begin(), distances.begin() + static_cast<std::ptrdiff_t>(middle),
                     end);
    return distances[middle];
}
