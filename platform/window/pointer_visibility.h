#pragma once

#include <chrono>
#include <optional>

#include "platform/core/clock.h"

namespace window {

// Whether the mouse pointer shows over the window, as video players do: never
// in fullscreen; in a window while it moves, and until it has been still for
// STILL_BEFORE_HIDING. The window opens as if it had just moved, so that a
// pointer already over it goes away too.
class PointerVisibility {
  public:
    static constexpr Clock::duration STILL_BEFORE_HIDING = std::chrono::seconds(2);

    explicit PointerVisibility(Deadline opened) : last_moved_(opened) {}

    void moved(Deadline when) { last_moved_ = when; }
    void set_fullscreen(bool fullscreen) { fullscreen_ = fullscreen; }

    bool shown(Deadline now) const;
    // The next moment `shown` changes with no event: when a still pointer is
    // due to go; none when nothing is due.
    std::optional<Deadline> next_change(Deadline now) const;

  private:
    Deadline last_moved_;
    bool fullscreen_ = false;
};

}  // namespace window
