#pragma once

#include "platform/core/clock.h"

namespace memory {

// Time that passes only when someone sleeps or waits, so that a run is the
// same every time and takes no real time.
class FakeClock final : public Clock {
  public:
    time_point now() const override { return now_; }
    void sleep_until(time_point deadline) override {
        if (deadline > now_) now_ = deadline;
    }
    void advance(duration by) { now_ += by; }

  private:
    // Far from the clock's zero, so that nothing confuses a moment with none.
    time_point now_ = time_point{} + std::chrono::hours(24);
};

}  // namespace memory
