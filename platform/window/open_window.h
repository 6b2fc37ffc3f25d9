#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <variant>

#include "platform/core/clock.h"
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

// Why there is no window.
struct NoWindow {
    enum class Reason {
        // Neither DISPLAY nor WAYLAND_DISPLAY is set.
        no_display,
        // A display is named, but gives no window and no word why: SDL has
        // no real driver for it (only its offscreen or dummy one), or no
        // renderer on it.
        no_real_display,
        // The display is there, but the window cannot be had as it must be.
        window_failed,
        // The display went away or refused a request while the window was
        // opening.
        display_failed,
    };
    Reason reason = Reason::no_display;
    // For window_failed, what failed, for example "the window manager did
    // not show the window within 5 s"; for display_failed, the place of the
    // IllegalFunctionCall that reports it ("in the window: :0 went away");
    // else empty.
    std::string detail;
};

// A window, or why there is none; never a null screen.
using WindowOpening = std::variant<std::unique_ptr<Screen>, NoWindow>;

// A window on a real display, paced on `clock`.
WindowOpening open_window(const WindowOptions& options, Clock& clock);

}  // namespace window
