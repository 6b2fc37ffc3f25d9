#pragma once

#include <functional>
#include <map>
#include <memory>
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
    // The back end's own options that were given, by name: their values,
    // empty for one that takes none.
    std::map<std::string, std::string, std::less<>> options;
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
    // Why it gave no screen, for the place line when no back end opens,
    // which names the reason of every one tried ("in select_screen: no
    // display: " and theirs, in the table's order); empty when there is
    // nothing to say.
    std::string reason_when_none_opens;
};

using ScreenOpening = std::variant<std::unique_ptr<Screen>, NoScreen>;

// Where a back end's keys come from.
enum class KeysFrom {
    // Typed on its screen where standard input is a terminal (or whatever
    // standard input is, with --window-keys); else standard input's bytes,
    // one a key poll.
    the_screen_else_standard_input,
    // Standard input's bytes, one a key poll, where it is redirected; else
    // none at all. For a back end that never waits (a recorder): keys
    // typed on a terminal could not come at any moment of its run.
    standard_input_else_none,
    // None at all: the input is someone else's (a screensaver daemon's).
    // Standard input is not read, and the fatal path waits for no key.
    none,
};

// An option of one back end's own: a flag, or one with a value that the back
// end checks before anything runs. Taken only with that back end's option,
// unless it asks for the back end by itself.
struct BackEndOption {
    // Without its dashes.
    std::string_view name;
    // What its value is called ("SECONDS"), or empty when it takes none.
    std::string_view value_name;
    // What it does, for --help: lines without their indent.
    std::string_view help;
    // Why a value cannot be taken, a phrase for the refusal's line, or
    // nothing; null where any value goes.
    std::optional<std::string> (*refusal)(std::string_view value) = nullptr;
    // Given without its back end's option, it asks for that back end as the
    // option would (a screensaver's --window-id, which its daemon's settings
    // dialog gives beside --root or alone).
    bool asks_for_its_back_end = false;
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
    // Its own options, listed after its option.
    std::span<const BackEndOption> options = {};
};

// The program's back ends, in the order they are tried and listed.
std::span<const BackEnd> back_ends();
