#pragma once

#include "platform/core/clock.h"

namespace browser {

// The page's monotonic clock; its sleeps hand the browser its event loop
// rather than blocking the tab (a thread's sleep would spin there).
class BrowserClock final : public Clock {
  public:
    time_point now() const override;
    // To the nearest whole millisecond, the browser's timer resolution.
    void sleep_until(time_point deadline) override;
};

}  // namespace browser
