#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/core/screen.h"

namespace window {

// The picture a task bar or window switcher shows for the window: `width` x
// `height` pixels, row by row from the top, four bytes each (red, green,
// blue, alpha). The pixels must outlive the call to open_window.
struct WindowIcon {
    int width = 0;
    int height = 0;
    std::span<const std::uint8_t> rgba;
};

struct WindowOptions {
    // Start fullscreen (at the desktop's resolution), as F11 would.
    bool fullscreen = false;
    // Empty: the window system's default.
    WindowIcon icon;
};

// A window, or why there is none.
struct WindowOpening {
    // Null without a window.
    std::unique_ptr<Screen> screen;
    // Without a window, what failed: empty where there simply is no real
    // display (no display named, or only SDL's offscreen or dummy driver);
    // else for example "the window manager did not show the window within 5 s".
    std::string failure;
};

// A window on a real display.
WindowOpening open_window(const WindowOptions& options = {});

}  // namespace window
