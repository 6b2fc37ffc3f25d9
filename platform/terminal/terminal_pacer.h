#pragma once

#include <chrono>

// When each whole-page change may go out so that every one is shown for one
// frame of a display without vertical sync: at most one per period, none
// skipped, and a change after a pause goes out at once without letting the
// following ones catch up.
class TerminalPacer {
  public:
    using Clock = std::chrono::steady_clock;

    explicit TerminalPacer(Clock::duration period) : period_(period) {}

    // The moment the next change may go out, asked at `now`.
    Clock::time_point next_slot(Clock::time_point now) const {
        if (!started_ || now >= last_ + period_) return now;
        return last_ + period_;
    }

    // The change went out in `slot` (as given by next_slot).
    void shown_in(Clock::time_point slot) {
        last_ = slot;
        started_ = true;
    }

  private:
    Clock::duration period_;
    Clock::time_point last_{};
    bool started_ = false;
};
