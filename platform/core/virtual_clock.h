#pragma once

#include "platform/core/clock.h"

// Time that passes only when someone sleeps or waits on it: nothing is slept
// for real, and a run is the same every time. The host and the presenter of
// a device that is not a display (a recorder, a test) run on one, which is
// their virtual refresh: the logic's moments are those of a display, and the
// run takes no longer than its work.
class VirtualClock final : public Clock {
  public:
    time_point now() const override { return now_; }
    void sleep_until(time_point deadline) override {
        if (deadline > now_) now_ = deadline;
    }
    // Time spent elsewhere (a test's stand-in for work or a slow call).
    void advance(duration by) { now_ += by; }

  private:
    // Far from the clock's zero, so that nothing confuses a moment with none.
    time_point now_ = time_point{} + std::chrono::hours(24);
};
