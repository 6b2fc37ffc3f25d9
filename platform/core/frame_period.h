#pragma once

#include <array>
#include <cstddef>
#include <optional>

#include "platform/core/clock.h"

// The refresh period of a display known only by the moments of its frames
// (a browser's animation frames): the lower quartile of the last intervals
// between them, so that intervals over several frames (the program busy
// past one) and a frame early or late now and then do not move it.
class FramePeriod {
  public:
    void frame_at(Deadline moment);
    // None until a few intervals are known.
    std::optional<Clock::duration> period() const;

  private:
    static constexpr std::size_t KEPT = 15;
    static constexpr std::size_t FEWEST = 3;
    std::optional<Deadline> last_;
    std::array<Clock::duration, KEPT> intervals_{};
    std::size_t count_ = 0;
    std::size_t next_ = 0;
};
