#include "platform/core/frame_period.h"

#include <algorithm>

void FramePeriod::frame_at(Deadline moment) {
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
    const auto end = sorted.begin() + static_cast<std::ptrdiff_t>(count_);
    const std::size_t quartile = count_ / 4;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(quartile), end);
    return sorted[quartile];
}
