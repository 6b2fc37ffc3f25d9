#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace window {

// The GL_RENDERER string of OpenGL on the X display, asked by a child
// process on a connection and a hidden window of its own, so that this
// process loads no OpenGL where it will not draw with it, and a driver that
// crashes or hangs costs only the answer. Call before SDL starts here: the
// child starts SDL itself. Null when there is no answer within `timeout`.
std::optional<std::string> probe_x11_gl_renderer(std::chrono::milliseconds timeout);

}  // namespace window
