#pragma once

#include <SDL.h>

struct wl_display;

namespace window {

// The window's Wayland connection; null for other drivers.
wl_display* wayland_connection_of(SDL_Window* window);

// Whether the connection failed: the compositor ended or closed it, or it
// broke the protocol. SDL tells a failed connection only by posting
// SDL_QUIT, the same event a request to quit gives, so the window asks here
// which of the two it was.
bool wayland_connection_failed(wl_display* connection);

// The connection SDL is to start on, when Wayland is the first driver it
// tries: the one handed over in WAYLAND_SOCKET, else a new one to the
// compositor that WAYLAND_DISPLAY names (found as Wayland's library finds
// it), handed to SDL the same way. So the program knows the connection
// before SDL has a window. -1 when there is none.
int hand_wayland_connection_to_sdl();

}  // namespace window
