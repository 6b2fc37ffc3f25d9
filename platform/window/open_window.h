#pragma once

#include <memory>

#include "platform/core/screen.h"

namespace window {

// A window on a real display; null when there is none (no display, or only
// SDL's offscreen or dummy driver).
std::unique_ptr<Screen> open_window();

}  // namespace window
