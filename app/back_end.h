#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "platform/core/clock.h"
#include "platform/core/screen.h"
#include "platform/window/open_window.h"

// What opening a back end is given.
struct ScreenRequest {
    // The value of the back end's option, for one that takes a value.
    std::string value;
    // For the window: --fullscreen, and its icon.
    window::WindowOptions window;
    // False when standard input is redirected, so that the keys come from it.
    bool keys_from_terminal = true;
};

// Why a back end gave no screen, as the fatal path's place line says it.
struct NoScreen {
    // When the back end was the one asked for.
    std::string place;
    // Said at once, even where another back end could still be tried: a
    // display that failed while the window opened.
    bool said_at_once = false;
    // Said when no back end opens, where there was something to it (a
    // display that gave no window); else the host's own "no display" is.
    std::optional<std::string> place_when_none_opens;
};

using ScreenOpening = std::variant<std::unique_ptr<Screen>, NoScreen>;

// Where a back end's keys come from.
enum class KeysFrom {
    // Typed on its screen where standard input is a terminal (or whatever
    // standard input is, with --window-keys); else standard input's bytes,
    // one a key poll.
    the_screen_else_standard_input,
};

// One place the picture can go: a row of the table that the command line
// takes its options from, --help and the manual page list, and the screen is
// opened by. A new back end is its folder and a row here.
struct BackEnd {
    // As the user reads it: "the window" ("--fullscreen is for the window").
    std::string_view name;
    // The long option that asks for it alone, without its dashes.
    std::string_view option;
    // What the option's value is called ("FILE"), or empty when it takes
    // none.
    std::string_view value_name;
    // What the option does, for --help: lines without their indent.
    std::string_view help;
    // Tried, in the table's order, when no option names a back end; then
    // `where` says it in --help ("in a window when there is a display").
    bool tried_without_an_option;
    std::string_view where;
    KeysFrom keys;
    // Not a display (a recorder): the host and its screen run on the virtual
    // refresh, a VirtualClock, on which nothing is slept.
    bool on_a_virtual_refresh;
    // A screen paced on `clock`, or why not.
    ScreenOpening (*open)(const ScreenRequest& request, Clock& clock);
};

// The program's back ends, in the order they are tried and listed.
std::span<const BackEnd> back_ends();
