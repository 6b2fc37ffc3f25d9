#include "platform/core/frame_pacer.h"

#include <algorithm>

namespace {

// The PC's display, whose moments the logic keeps.
constexpr std::int64_t LOGIC_HZ = 60;
constexpr std::int64_t NANOSECONDS_PER_SECOND = 1'000'000'000;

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

std::int64_t nanoseconds_in(Clock::duration span) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(span).count();
}

// Whole 60 Hz refreshes that `span` takes, rounded up; at least one.
std::int64_t logic_refreshes_in(Clock::duration span) {
    const std::int64_t nanoseconds = nanoseconds_in(span);
    if (nanoseconds <= 0) return 1;
    return std::max<std::int64_t>(
        1, (nanoseconds * LOGIC_HZ + NANOSECONDS_PER_SECOND - 1) / NANOSECONDS_PER_SECOND);
}

// Whole 60 Hz refreshes that end within `span`, rounded down.
std::int64_t logic_refreshes_within(Clock::duration span) {
    const std::int64_t nanoseconds = nanoseconds_in(span);
    return nanoseconds <= 0 ? 0 : nanoseconds * LOGIC_HZ / NANOSECONDS_PER_SECOND;
}

}  // namespace

Deadline FramePacer::moment(std::int64_t index) const {
    return anchor_ + std::chrono::duration_cast<Clock::duration>(
                         std::chrono::nanoseconds(index * NANOSECONDS_PER_SECOND / LOGIC_HZ));
}

Deadline FramePacer::present_at(Deadline ready) {
    if (!last_) {
        due_index_ = 0;
        return ready;
    }
    due_index_ = index_ + logic_refreshes_in(ready - went_out_at_);
    const Deadline due = moment(due_index_) - tolerance();
    const auto beats = std::max(periods_after(due - *last_, period_, Rounding::up),
                                periods_after(ready - *last_, period_, Rounding::up));
    return *last_ + beats * period_;
}

bool FramePacer::due_at(Deadline frame, Clock::duration early) const {
    return !last_ || frame > moment(due_index_) - early;
}

void FramePacer::presented(Deadline when) {
    const Deadline beat =
        last_ ? *last_ + periods_after(when - *last_, period_, Rounding::nearest) * period_ : when;
    went_out(when, beat, true);
}

void FramePacer::synced(Deadline when) {
    went_out(when, when, true);
}

void FramePacer::shown_in_frame(Deadline frame) {
    went_out(frame, frame, false);
}

void FramePacer::went_out(Deadline when, Deadline beat, bool early_leads) {
    const bool first = !last_;
    last_ = beat;
    went_out_at_ = when;
    if (first) {
        anchor_ = beat;
        index_ = 0;
        return;
    }
    index_ = due_index_;
    // Out a whole period or more after its moment, of the 60 Hz grid or of
    // a slower display (whose refreshes may fall that far after a moment):
    // the grid moves up to the last moment before.
    const Clock::duration logic_period = std::chrono::duration_cast<Clock::duration>(
        std::chrono::nanoseconds(NANOSECONDS_PER_SECOND / LOGIC_HZ));
    if (beat - moment(index_) >= std::max(logic_period, period_) - tolerance()) {
        index_ = std::max(index_, logic_refreshes_within(beat - anchor_ + tolerance()));
    }
    // On its moment, or before it where that means the display's refreshes
    // fall elsewhere than the grid thought: the grid takes the display's
    // phase, counted from here.
    const Clock::duration off = beat - moment(index_);
    if (off <= tolerance() && (early_leads || off >= -tolerance())) {
        anchor_ = beat;
        index_ = 0;
    }
}

Clock::duration refresh_period_of(int refresh_rate_hz) {
    constexpr int DEFAULT_HZ = 60;
    constexpr int LOWEST_HZ = 20;
    constexpr int HIGHEST_HZ = 500;
    const int hz = (refresh_rate_hz >= LOWEST_HZ && refresh_rate_hz <= HIGHEST_HZ) ? refresh_rate_hz
                                                                                   : DEFAULT_HZ;
    return std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(1)) / hz;
}
