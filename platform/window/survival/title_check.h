#pragma once

#include <SDL.h>

#include "platform/window/survival/display_door.h"

namespace window {

// Whether the window system has the window's title. SDL sets it without a
// word of failure, and on X11 it goes through the locale's tables, which
// need a file open for a moment: a process at its limit of open files got a
// window without a title. On X11 it is read back from the server; true
// where it cannot be read back. Through `door`.
bool window_has_title(DisplayDoor& door, SDL_Window* window);

}  // namespace window
