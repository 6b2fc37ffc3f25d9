#pragma once

#include <SDL.h>
#include <X11/Xlib.h>

#include <optional>

namespace window {

// The X connection and window behind an SDL window, for what SDL does not
// ask of the X server itself.
struct X11Window {
    Display* display = nullptr;
    Window window = 0;
};

// Empty for drivers other than x11.
std::optional<X11Window> x11_window_of(SDL_Window* window);

}  // namespace window
