#pragma once

#include <array>
#include <cstddef>
#include <optional>

#include "platform/core/clock.h"

// The refresh period of a display known only by the moments of its frames
// (a browser's animation frames): the median of the last intervals between
// frames waited for one after the other, so that frames a little early or
// late, or one that never came, do not move it. The frames the program was
// busy past are no interval: after `gap`, the next frame begins a new run.
class FramePeriod {
  public:
    void frame_at(Deadline moment);
    void gap() { last_.reset(); }
    // None until a few intervals are known.
    std::optional<Clock::duration> period() const;
    // How far the frames stray from that period: the median of the
    // intervals' distances from it. None while the period is.
    std::optional<Clock::duration> spread() const;

  private:
    static constexpr std::size_t KEPT = 15;
    static constexpr std::size_t FEWEST = 3;
    std::optional<Deadline> last_;
    std::array<Clock::duration, KEPT> intervals_{};
    std::size_t count_ = 0;
    std::size_t next_ = 0;
};
