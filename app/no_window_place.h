#pragma once

#include <optional>
#include <string>

#include "app/no_terminal_place.h"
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

// Without an option, when the terminal cannot take the picture either: why
// there is neither. A display that failed is reported in its own place.
inline std::string place_without_any_screen(const window::NoWindow& none,
                                            const terminal::NoTerminal& no_terminal) {
    std::string window;
    switch (none.reason) {
        case window::NoWindow::Reason::no_display:
            window = "neither DISPLAY nor WAYLAND_DISPLAY is set";
            break;
        case window::NoWindow::Reason::no_real_display:
            window = "the display cannot be opened";
            break;
        case window::NoWindow::Reason::window_failed:
            window = none.detail;
            break;
        case window::NoWindow::Reason::display_failed:
            return none.detail;
    }
    return "in select_screen: no display: " + window +
           "; no terminal: " + reason_for_no_terminal(no_terminal);
}
