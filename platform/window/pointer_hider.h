#pragma once

#include <SDL.h>

#include <optional>

#include "platform/core/clock.h"
#include "platform/window/pointer_visibility.h"

namespace window {

// Shows and hides the mouse pointer over the window as PointerVisibility
// says, asking SDL only when that changes. Its calls talk to the display:
// make them where the display's loss is survived.
class PointerHider {
  public:
    PointerHider(SDL_Window* window, Deadline opened) : window_(window), visibility_(opened) {}

    void moved(Deadline when) { visibility_.moved(when); }
    // Shows or hides the pointer as it should be at `now`.
    void update(Deadline now);
    // When `update` is next due with no event.
    std::optional<Deadline> next_change(Deadline now) const { return visibility_.next_change(now); }

  private:
    SDL_Window* window_;
    PointerVisibility visibility_;
    bool shown_ = true;
};

}  // namespace window
