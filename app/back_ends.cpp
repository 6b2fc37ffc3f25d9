// The table of back ends. A new one is a row here, with the function that
// opens it from its own folder.

#include <unistd.h>

#include <array>
#include <optional>
#include <string>
#include <variant>

#include "app/back_end.h"
#include "app/no_window_place.h"
#include "platform/terminal/open_terminal.h"

namespace {

ScreenOpening open_window(const ScreenRequest& request, Clock& clock) {
    window::WindowOpening window = window::open_window(request.window, clock);
    if (auto* screen = std::get_if<std::unique_ptr<Screen>>(&window)) return std::move(*screen);
    const auto& none = std::get<window::NoWindow>(window);
    return NoScreen{.place = place_for_no_window(none),
                    .said_at_once = place_before_the_terminal(none).has_value(),
                    .place_when_none_opens = place_without_any_screen(none)};
}

// Said only when the terminal was asked for: without an option, the host's
// "no display" says it.
NoScreen no_terminal(const std::string& why) {
    return {.place = "in select_screen: no terminal: " + why,
            .said_at_once = false,
            .place_when_none_opens = std::nullopt};
}

ScreenOpening open_terminal(const ScreenRequest& request, Clock& clock) {
    if (isatty(STDOUT_FILENO) != 1) return no_terminal("standard output is not one");
    if (auto terminal = terminal::open_terminal(request.keys_from_terminal, clock)) return terminal;
    return no_terminal("it cannot place the cursor");
}

constexpr std::array BACK_ENDS = {
    BackEnd{.name = "the window",
            .option = "window",
            .value_name = {},
            .help = "only in a window; fail when none can be opened",
            .tried_without_an_option = true,
            .where = "in a window when there is a display",
            .keys = KeysFrom::the_screen_else_standard_input,
            .on_a_virtual_refresh = false,
            .open = open_window},
    BackEnd{.name = "the terminal",
            .option = "terminal",
            .value_name = {},
            .help = "only in the terminal; fail when standard output is none",
            .tried_without_an_option = true,
            .where = "in the terminal on standard output",
            .keys = KeysFrom::the_screen_else_standard_input,
            .on_a_virtual_refresh = false,
            .open = open_terminal},
};

}  // namespace

std::span<const BackEnd> back_ends() {
    return BACK_ENDS;
}
