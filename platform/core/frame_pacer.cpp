/*
 * Places each change on a grid counted from the last beat. Before a show, the span since that beat
 * is rounded up, so a change never goes out early; afterwards it is rounded to nearest, so a small
 * delay does not move the grid. Until a first beat is recorded there is no grid, and moments pass
 * through unchanged.
 */
#include "platform/core/frame_pacer.h"

#include <algorithm>

namespace {

enum class Rounding { up, nearest };

// How many periods after the last beat the beat for a moment `span` after it
// is: `span` in periods, rounded, and at least one.
Clock::duration::rep periods_after(Clock::duration span, Clock::duration period,
                                   Rounding rounding) {
    if (span <= Clock::duration::zero()) return 1;
    const Clock::duration::rep whole = span / period;
    const Clock::duration rest = span % period;
    // With a period of 10, a span of 24 gives 3 rounded up but 2 to nearest; a span of 25 gives 3
    // either way.
    const bool one_more =
        rounding == Rounding::up ? rest > Clock::duration::zero() : 2 * rest >= period;
    return std::max<Clock::duration::rep>(1, whole + (one_more ? 1 : 0));
}

}  // namespace

Deadline FramePacer::present_at(Deadline ready) const {
    if (!last_) return ready;
    return *last_ + periods_after(ready - *last_, period_, Rounding::up) * period_;
}

void FramePacer::presented(Deadline when) {
    if (last_) {
        last_ = *last_ + periods_after(when - *last_, period_, Rounding::nearest) * period_;
    } else {
        last_ = when;
    }
}

void FramePacer::synced(Deadline when) {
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
