#include "platform/core/frame_pacer.h"

Deadline FramePacer::next_present_at() const {
    return last_ ? *last_ + period_ : Deadline::min();
}

void FramePacer::presented(Deadline when) {
    if (last_) {
        const auto due = *last_ + period_;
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
