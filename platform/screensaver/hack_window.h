#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace screensaver {

// An X window id as a screensaver daemon writes one: hexadecimal after "0x"
// (or "0X"), else decimal. A window is never 0 (None), and the X protocol's
// ids have 29 bits: anything else is no window id.
std::optional<std::uint32_t> window_id_of(std::string_view text);

// The window the picture goes into.
struct HackWindow {
    // 0: the root window of the display's default screen.
    std::uint32_t id = 0;
    // Where the id came from, for the line that says it went away:
    // "the window 0x2a00003", "the root window".
    std::string described;
};

// The window of --window-id's value when it is given; else the daemon's
// window in XSCREENSAVER_WINDOW (`daemon_window`, null when unset), which is
// looked at only then; else the root window. Or, for a value that names no
// window, why not.
std::variant<HackWindow, std::string> hack_window(const std::optional<std::string>& window_id,
                                                  const char* daemon_window);

}  // namespace screensaver
