// The table of back ends. A new one is a row here, with the function that
// opens it from its own folder.

#include <array>
#include <optional>
#include <string>
#include <variant>

#include "animation/constants.h"
#include "app/back_end.h"
#include "app/no_terminal_place.h"
#include "app/no_window_place.h"
#include "platform/recorder/open_recorder.h"
#include "platform/recorder/recording_settings.h"
#include "platform/screensaver/hack_window.h"
#include "platform/screensaver/open_hack.h"
#include "platform/terminal/open_terminal.h"

namespace {

// Turns the window module's result into the table's ScreenOpening: a screen is moved out, since a
// unique_ptr cannot be copied, and a NoWindow becomes the texts of a NoScreen. The local `window`
// may share its namespace's name because a name before `::` is looked up among namespaces, types
// and templates, not variables.
ScreenOpening open_window(const ScreenRequest& request, Clock& clock) {
    window::WindowOpening window = window::open_window(request.window, clock);
    if (auto* screen = std::get_if<std::unique_ptr<Screen>>(&window)) return std::move(*screen);
    const auto& none = std::get<window::NoWindow>(window);
    // place_before_the_terminal is asked here just whether it has a text; if it has, the failure
    // is marked to be said at once, though the terminal may still be tried.
    return NoScreen{.place = place_for_no_window(none),
                    .said_at_once = place_before_the_terminal(none).has_value(),
                    .reason_when_none_opens = reason_for_no_window(none)};
}

ScreenOpening open_terminal(const ScreenRequest& request, Clock& clock) {
    terminal::TerminalOpening terminal = terminal::open_terminal(request.keys_from_terminal, clock);
    if (auto* screen = std::get_if<std::unique_ptr<Screen>>(&terminal)) return std::move(*screen);
    const auto& none = std::get<terminal::NoTerminal>(terminal);
    // This failure is not said at once. Its reason is kept for the line written when no back end
    // opens, and the prefix tells it apart from the other reasons joined there.
    return NoScreen{.place = place_for_no_terminal(none),
                    .said_at_once = false,
                    .reason_when_none_opens = "no terminal: " + reason_for_no_terminal(none)};
}

// The recorder's options, checked as the command line is read.
template <class Setting>
std::optional<std::string> refusal_of(const std::variant<Setting, std::string>& read) {
    // A string in the variant is the reason for refusing; a Setting means the text could be read.
    // Setting itself must not be std::string, because get_if needs its type to occur exactly once
    // in the variant.
    if (const auto* why = std::get_if<std::string>(&read)) return *why;
    return std::nullopt;
}

// These names are also the keys that open_recorder looks up in request.options, so both must
// change together. The lambdas capture nothing, which lets them convert to the plain function
// pointer of `refusal`. `loop` takes no value, and its null refusal makes the parser skip the
// check.
constexpr BackEndOption RECORDER_OPTIONS[] = {
    {.name = "length",
     .value_name = "SECONDS",
     .help = "with --record: only the run's first SECONDS (45: the\n"
             "drawing and some playback), or less where it ends first",
     .refusal = [](std::string_view v) { return refusal_of(recorder::length_in_refreshes(v)); }},
    {.name = "loop",
     .value_name = {},
     .help = "with --record: only the playback's cycle the run ends\n"
             "on, played for ever as a 60 Hz display shows it",
     .refusal = nullptr},
    {.name = "size",
     .value_name = "WIDTHxHEIGHT",
     .help = "with --record: 1600x1200, the 4:3 picture, each pixel\n"
             "5x6 (the default), or 320x200, the page as it is",
     .refusal = [](std::string_view v) { return refusal_of(recorder::scale_of_size(v)); }},
};

ScreenOpening open_recorder(const ScreenRequest& request, Clock& clock) {
    recorder::RecordingChoice choice;
    // LAST_PAGE is the float 6; playback goes back to page 1 after it, so one cycle is the six
    // pages 1 to 6.
    choice.cycle_pages = static_cast<int>(LAST_PAGE);
    choice.loop = request.options.contains("loop");
    if (const auto length = request.options.find("length"); length != request.options.end()) {
        // std::get throws std::bad_variant_access if the text could not be read. It relies on the
        // parser having passed the same text through this option's `refusal`, which calls the same
        // function; a caller that fills request.options in another way must check the text first.
        choice.length = std::get<long>(recorder::length_in_refreshes(length->second));
    }
    if (const auto size = request.options.find("size"); size != request.options.end()) {
        choice.scale = std::get<recorder::PixelScale>(recorder::scale_of_size(size->second));
    }
    return recorder::open_recorder(request.value, choice, clock);
}

// With asks_for_its_back_end set, `--window-id 0x1a` alone selects the screensaver row in
// parse_command_line; together with `--window` it is refused.
constexpr BackEndOption HACK_OPTIONS[] = {
    {.name = "window-id",
     .value_name = "ID",
     .help = "as a hack, into the window ID (0x... or decimal) instead,\n"
             "as a screensaver's settings dialog shows its preview;\n"
             "with --root or alone",
     .refusal = [](std::string_view id) -> std::optional<std::string> {
         if (screensaver::window_id_of(id)) return std::nullopt;
         return "'" + std::string(id) + "' is not a window id";
     },
     .asks_for_its_back_end = true},
};

// Passes nullopt when --window-id was not given, which keeps that case apart from an id's text. On
// failure the variant holds a string, used as the place; the combined reason stays empty, since
// this row is not tried unless asked for.
ScreenOpening open_hack(const ScreenRequest& request, Clock& clock) {
    const auto window_id = request.options.find("window-id");
    auto hack = screensaver::open_hack(window_id != request.options.end()
                                           ? std::optional<std::string>(window_id->second)
                                           : std::nullopt,
                                       clock);
    if (auto* screen = std::get_if<std::unique_ptr<Screen>>(&hack)) return std::move(*screen);
    return NoScreen{
        .place = std::get<std::string>(hack), .said_at_once = false, .reason_when_none_opens = {}};
}

// The order of the rows is behaviour: it decides what is tried first and how the help lists the
// options. The parser tells back ends apart by the address of their row and sorts those addresses,
// so the rows must stay in one contiguous array. A row that is not tried without an option can
// leave `where` empty, as the help text skips it.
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
    BackEnd{.name = "the recorder",
            .option = "record",
            .value_name = "FILE",
            .help = "write the run to FILE as an animated PNG, at once and\n"
                    "with no display, each page change for the refreshes a\n"
                    "60 Hz display shows it; keys come from standard input\n"
                    "where it is redirected, else there are none",
            .tried_without_an_option = false,
            .where = {},
            .keys = KeysFrom::standard_input_else_none,
            .on_a_virtual_refresh = true,
            .open = open_recorder,
            .options = RECORDER_OPTIONS},
    BackEnd{.name = "the screensaver",
            .option = "root",
            .value_name = {},
            .help = "as an XScreenSaver hack: into the daemon's window that\n"
                    "XSCREENSAVER_WINDOW names, else the root window; no keys",
            .tried_without_an_option = false,
            .where = {},
            .keys = KeysFrom::none,
            .on_a_virtual_refresh = false,
            .open = open_hack,
            .options = HACK_OPTIONS},
};

}  // namespace

// The array has static storage, so the span and pointers to its rows, such as the one
// parse_command_line stores in its result, stay valid for the whole run.
std::span<const BackEnd> back_ends() {
    return BACK_ENDS;
}
