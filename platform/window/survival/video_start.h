#pragma once

#include <optional>
#include <string>

namespace window {

// What is settled before SDL's video starts.
struct VideoStart {
    // False when no driver is left to try: no window.
    bool any_driver = false;
    // OpenGL's renderer on the X display, when X11 is tried first and the
    // user did not name a renderer (SDL_RENDER_DRIVER).
    std::optional<std::string> x11_gl_renderer;
    // The connection handed to SDL, when Wayland is the first driver it
    // tries; -1 otherwise.
    int wayland_connection = -1;
};

// Sets SDL's hints for its video start: the drivers it may try (a Wayland
// compositor without a seat left out), and libdecor left unused where it
// has no plugin to draw a title bar with; then asks OpenGL's renderer where
// that is to be known, or hands SDL its Wayland connection. Call once the
// environment is as SDL is to see it.
VideoStart prepare_video_start();

}  // namespace window
