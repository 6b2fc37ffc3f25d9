#pragma once

#include <SDL.h>

#include <chrono>

#include "platform/window/survival/display_door.h"

namespace window {

// How long the window system may take to show a new window. A window manager
// shows one within a few frames, and within a second on a loaded desktop or
// over a slow remote connection; one that has not after five seconds never
// will (it ignores the request, or it is stopped), and a user who started
// the program is still waiting for an answer rather than gone.
inline constexpr std::chrono::seconds MAP_WAIT_BOUND{5};

// Shows a window that was made hidden, as SDL_ShowWindow does, but waits at
// most `bound` for the window system to map it: false when it has not by
// then. On X11 SDL's own wait has no end, so the window is mapped and
// awaited here first, after which SDL finds it mapped and does not wait.
// With other drivers SDL shows it. Every call through `door`.
bool show_window_within(DisplayDoor& door, SDL_Window* window, std::chrono::milliseconds bound);

}  // namespace window
