#pragma once

#include <SDL.h>

#include <string>

#include "platform/window/survival/display_door.h"
#include "platform/window/window_size_limit.h"

namespace window {

// Shows a window that SDL made hidden, as it must be seen: with its title
// (checked first: a window no one can tell by its name is no window to
// show), mapped within MAP_WAIT_BOUND, and with the window manager's frame
// inside `usable` too (the window shrinks to the largest 4:3 size that
// leaves room for it). Empty when shown; else what failed, and the window is
// the caller's to destroy. A display that failed meanwhile gives a failure
// too, which the caller reports as the display's. Every call through
// `door`.
std::string show_new_window(DisplayDoor& door, SDL_Window* window, WindowSize usable);

}  // namespace window
