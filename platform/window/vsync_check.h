#pragma once

#include <span>

#include "platform/core/clock.h"

namespace window {

// Whether a burst of presents made back to back waited for the display: the
// typical time between them is close to `expected_period`. SDL reports vsync
// even where it only simulates it or has none, so only this counts.
bool vsync_is_real(std::span<const Clock::duration> intervals, Clock::duration expected_period);

}  // namespace window
