#pragma once

#include <chrono>
#include <optional>
#include <span>

namespace window {

// When the next whole-page change may go to the screen, so that each one is
// shown for one display refresh, in order, none skipped.
class FramePacer {
  public:
    using Clock = std::chrono::steady_clock;

    explicit FramePacer(Clock::duration refresh_period) : period_(refresh_period) {}

    Clock::duration period() const { return period_; }
    void set_period(Clock::duration refresh_period) { period_ = refresh_period; }

    // The previous change has been shown for one refresh from this moment on;
    // the first change may go at once.
    Clock::time_point next_present_at() const;

    // A change went to the screen at `when`. Changes that follow one another
    // closely keep to a steady beat of one period; after a pause (the program
    // was busy elsewhere) the beat starts afresh from `when`.
    void presented(Clock::time_point when);

    // The moment the last change went to the screen, on the beat.
    std::optional<Clock::time_point> last_present() const { return last_; }

  private:
    Clock::duration period_;
    std::optional<Clock::time_point> last_;
};

// The refresh period of a display reporting `refresh_rate_hz`; 60 Hz when it
// reports none (0) or a rate no display has.
FramePacer::Clock::duration refresh_period_of(int refresh_rate_hz);

// Whether a burst of presents made back to back waited for the display: the
// typical time between them is close to `expected_period`. SDL reports vsync
// even where it only simulates it or has none, so only this counts.
bool vsync_is_real(std::span<const FramePacer::Clock::duration> intervals,
                   FramePacer::Clock::duration expected_period);

}  // namespace window
