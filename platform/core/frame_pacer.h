#pragma once

#include <optional>

#include "platform/core/clock.h"

// The display's refreshes as a grid of beats one period apart, and the beat
// on which each whole-page change goes to the screen: the first beat at or
// after the moment the change is ready, and never the beat of the change
// before it. So, as under a vertical sync, every change is shown from a beat
// for a whole number of refreshes, in order, none skipped: one ready late
// waits for the next beat rather than going out between two, and the wait
// falls where the change is made.
//
// The presenter, for a device shown on the beat (no real vertical sync to
// wait for, or none while its window is hidden), asks `present_at`, sleeps
// until then, shows and tells `presented`. For one whose shows wait for a
// real vertical sync it tells `synced` instead, and the grid follows the
// display's own.
class FramePacer {
  public:
    explicit FramePacer(Clock::duration refresh_period) : period_(refresh_period) {}

    Clock::duration period() const { return period_; }
    // The grid goes on from the last beat, at the new period.
    void set_period(Clock::duration refresh_period) { period_ = refresh_period; }

    // When a change ready at `ready` goes to the screen. The first one goes
    // at once, and its moment is the grid's first beat.
    Deadline present_at(Deadline ready) const;

    // A self-paced change went to the screen at `when`, at the moment
    // `present_at` gave or a little after it (a sleep that overshot). It
    // counts from the beat nearest `when`, so that late wake-ups neither
    // slow the beat nor shift the grid; one woken more than half a period
    // late counts from the next beat, as the display would show it, and the
    // change after it waits a period from there.
    void presented(Deadline when);

    // A real vertical sync showed a change at `when`: the grid is the
    // display's from there on.
    void synced(Deadline when);

    // The beat the last change counts from.
    std::optional<Deadline> last_beat() const { return last_; }

  private:
    Clock::duration period_;
    std::optional<Deadline> last_;
};

// The refresh period of a display reporting `refresh_rate_hz`; 60 Hz when it
// reports none (0) or a rate no display has.
Clock::duration refresh_period_of(int refresh_rate_hz);
