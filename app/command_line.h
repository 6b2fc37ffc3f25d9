#pragma once

#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/back_end.h"

// What the command line asks for. Parsing has no effect of its own: nothing
// is printed, opened or drawn, so a bad command line leaves the terminal as
// it was.
struct CommandLine {
    enum class Action {
        run,      // play the animation
        help,     // --help or -h: the usage on standard output, status 0
        version,  // --version: name and version on standard output, status 0
        // --self-test: the drawing and a cycle of playback in memory, held
        // against the pages pinned in the build; one line, status 0 or 1
        self_test,
        refuse,  // a bad command line: refusal_text(error) on standard error, status 2
    };
    Action action = Action::run;
    // The back end whose option was given, which alone may show the picture;
    // null when none was: each that is tried without an option, in turn.
    const BackEnd* back_end = nullptr;
    // Its option's value, for one that takes a value.
    std::string value;
    // Its own options that were given, by name, with their values (empty
    // for a flag).
    std::map<std::string, std::string, std::less<>> options;
    // --delay: the idle steps a frame playback starts with, for the
    // program's own INITIAL_DELAY.
    std::optional<float> start_delay;
    bool fullscreen = false;
    // --window-keys: keys typed in the window count even when standard input
    // is not a terminal, and standard input is not read. A desktop launcher
    // gives the program /dev/null, whose end would otherwise end it at once.
    bool window_keys = false;
    // One line, without the program's name, when the command line is refused.
    std::string error;
};

// The arguments after the program's name, parsed with getopt_long: the
// options of the back ends in `back_ends`, the window's --fullscreen and
// --window-keys, --help and --version.
CommandLine parse_command_line(const std::vector<std::string>& arguments,
                               std::span<const BackEnd> rows = back_ends());

// Every long option, in the order --help lists them, without its dashes.
std::vector<std::string> long_option_names(std::span<const BackEnd> rows = back_ends());

// What --help prints.
std::string usage_text(std::span<const BackEnd> rows = back_ends());
// What a refused command line prints: the program's name and `error` on one
// line, then where to read more, as command-line programs do.
std::string refusal_text(const std::string& error);
// What --version prints.
std::string version_text();

inline constexpr int BAD_COMMAND_LINE_STATUS = 2;
