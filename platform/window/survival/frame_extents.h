#pragma once

#include <SDL.h>

#include <optional>

#include "platform/window/opening_size.h"
#include "platform/window/survival/display_door.h"

namespace window {

// The frame the window manager has put around the window, as it tells it
// (_NET_FRAME_EXTENTS on X11, set when it takes the window in); empty
// without a window manager that tells, and for drivers other than x11.
// Through `door`.
std::optional<FrameExtents> frame_extents(DisplayDoor& door, SDL_Window* window);

}  // namespace window
