/*
 * Works out the pointer's visibility from the last move's time, without a timer.
 */
#include "platform/window/pointer_visibility.h"

namespace window {

bool PointerVisibility::shown(Deadline now) const {
    // Moved at 10 s, it is hidden from 12 s on.
    return !fullscreen_ && now < last_moved_ + STILL_BEFORE_HIDING;
}

std::optional<Deadline> PointerVisibility::next_change(Deadline now) const {
    if (!shown(now)) return std::nullopt;
    return last_moved_ + STILL_BEFORE_HIDING;
}

}  // namespace window
