#pragma once

#include <SDL.h>

#include <optional>
#include <string>

struct wl_display;

namespace window {

// The window's Wayland connection; null for other drivers.
wl_display* wayland_connection_of(SDL_Window* window);

// Whether the connection failed: the compositor ended or closed it, or it
// broke the protocol. SDL tells a failed connection only by posting
// SDL_QUIT, the same event a request to quit gives, so the window asks here
// which of the two it was.
bool wayland_connection_failed(wl_display* connection);

// Where Wayland's library connects for WAYLAND_DISPLAY (else wayland-0):
// that name where it is a path, else the name in XDG_RUNTIME_DIR. Nothing
// where the library could not say, and would print an error saying so:
// no runtime folder, or one that is not a path from the root.
std::optional<std::string> wayland_socket_path();

// The connection SDL is to start on, when Wayland is the first driver it
// tries: the one handed over in WAYLAND_SOCKET, else a new one to the
// compositor that WAYLAND_DISPLAY names (found as Wayland's library finds
// it), handed to SDL the same way. So the program knows the connection
// before SDL has a window. -1 when there is none.
int hand_wayland_connection_to_sdl();

}  // namespace window
