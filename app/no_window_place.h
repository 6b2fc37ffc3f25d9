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

// Without an option, when no back end opens: why there is no window, for the
// place line that names every reason ("in select_screen: no display: " and
// this first).
inline std::string reason_for_no_window(const window::NoWindow& none) {
    switch (none.reason) {
        case window::NoWindow::Reason::no_display:
            return "neither DISPLAY nor WAYLAND_DISPLAY is set";
        case window::NoWindow::Reason::no_real_display:
            return "the display cannot be opened";
        case window::NoWindow::Reason::window_failed:
        case window::NoWindow::Reason::display_failed:
            break;
    }
    return none.detail;
}
