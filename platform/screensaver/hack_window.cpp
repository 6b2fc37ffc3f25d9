/*
 * Chooses the window from the option's value, the daemon's variable or the root window, in that
 * order, and pairs its id with words for messages. The first source present decides: if its text
 * is no window id, the result is a refusal and the next source is not tried.
 */
#include "platform/screensaver/hack_window.h"

#include <charconv>
#include <cstdio>

namespace screensaver {

namespace {

// Twenty-nine one bits: 0x1fffffff.
constexpr std::uint32_t LARGEST_ID = (std::uint32_t{1} << 29) - 1;

std::string hexadecimal(std::uint32_t id) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", static_cast<unsigned>(id));
    return text;
}

}  // namespace

std::optional<std::uint32_t> window_id_of(std::string_view text) {
    int base = 10;
    if (text.starts_with("0x") || text.starts_with("0X")) {
        base = 16;
        // A bare "0x" leaves an empty text, which from_chars reports as an error.
        text.remove_prefix(2);
    }
    // Unsigned, from_chars takes no sign, space or second prefix.
    std::uint64_t id = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id, base);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    // The id is read in 64 bits and compared whole, so 0x100000001 is refused and not cut down to
    // 1.
    if (id == 0 || id > LARGEST_ID) return std::nullopt;
    return static_cast<std::uint32_t>(id);
}

std::variant<HackWindow, std::string> hack_window(const std::optional<std::string>& window_id,
                                                  const char* daemon_window) {
    if (window_id) {
        const auto id = window_id_of(*window_id);
        if (!id) return "--window-id " + *window_id + " is not a window id";
        return HackWindow{*id, "the window " + hexadecimal(*id)};
    }
    // A variable set to nothing counts as unset.
    if (daemon_window != nullptr && *daemon_window != '\0') {
        const auto id = window_id_of(daemon_window);
        if (!id) {
            return std::string("XSCREENSAVER_WINDOW=") + daemon_window + " is not a window id";
        }
        return HackWindow{*id, "the screensaver's window " + hexadecimal(*id)};
    }
    return HackWindow{0, "the root window"};
}

}  // namespace screensaver
