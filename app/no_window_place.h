#pragma once

#include <optional>
#include <string>

#include "platform/window/open_window.h"

// The place line of the IllegalFunctionCall that reports a missing window,
// as the user reads it on the fatal path.

// With --window, where nothing else will do.
inline std::string place_for_no_window(const window::NoWindow& none) {
    using Reason = window::NoWindow::Reason;
    switch (none.reason) {
        case Reason::no_display:
            return "in select_screen: no window: no display (neither DISPLAY nor WAYLAND_DISPLAY "
                   "is set)";
        case Reason::no_real_display:
            return "in select_screen: no window: the display cannot be opened";
        case Reason::window_failed:
            return "in select_screen: no window: " + none.detail;
        case Reason::display_failed:
            break;
    }
    return none.detail;
}

// Without an option, before the terminal is tried instead: a display that
// failed while the window opened is reported at once, in its own place;
// nothing else keeps the terminal from taking the picture.
inline std::optional<std::string> place_before_the_terminal(const window::NoWindow& none) {
    if (none.reason == window::NoWindow::Reason::display_failed) return none.detail;
    return std::nullopt;
}

// Without an option, when the terminal cannot take the picture either: a
// display that was there but gave no window says why; none where there
// simply is no display (the host then says "no display").
inline std::optional<std::string> place_without_any_screen(const window::NoWindow& none) {
    switch (none.reason) {
        case window::NoWindow::Reason::window_failed:
            return "in select_screen: no display: " + none.detail;
        case window::NoWindow::Reason::display_failed:
            return none.detail;
        case window::NoWindow::Reason::no_display:
        case window::NoWindow::Reason::no_real_display:
            break;
    }
    return std::nullopt;
}
