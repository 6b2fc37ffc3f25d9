#pragma once

#include <optional>

#include "platform/core/clock.h"

// When the next whole-page change may go to the screen, so that each one is
// shown for one refresh of the display, in order, none skipped. Every screen
// that paces itself (no real vertical sync to wait for) keeps one.
class FramePacer {
  public:
    explicit FramePacer(Clock::duration refresh_period) : period_(refresh_period) {}

    Clock::duration period() const { return period_; }
    void set_period(Clock::duration refresh_period) { period_ = refresh_period; }

    // The previous change has been shown for one refresh from this moment on;
    // the first change may go at once.
    Deadline next_present_at() const;

    // A change went to the screen at `when`. A change on time, or late by
    // less than a period, keeps to the beat, so that small delays in waking
    // up do not add up to a slower rate; after a longer pause (the program
    // was busy elsewhere) the beat starts afresh from `when`, and no burst of
    // changes catches up with the old one.
    void presented(Deadline when);

    // The moment the last change went to the screen, on the beat.
    std::optional<Deadline> last_present() const { return last_; }

  private:
    Clock::duration period_;
    std::optional<Deadline> last_;
};

// The refresh period of a display reporting `refresh_rate_hz`; 60 Hz when it
// reports none (0) or a rate no display has.
Clock::duration refresh_period_of(int refresh_rate_hz);
