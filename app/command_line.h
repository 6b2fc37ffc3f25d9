#pragma once

#include <string>
#include <vector>

// Which back ends may show the picture.
enum class ScreenChoice {
    window_else_terminal,  // no option: the window, else the terminal
    window_only,           // --window
    terminal_only,         // --terminal
};

// What the command line asks for. Parsing has no effect of its own: nothing
// is printed, opened or drawn, so a bad command line leaves the terminal as
// it was.
struct CommandLine {
    enum class Action {
        run,      // play the animation
        help,     // --help or -h: the usage on standard output, status 0
        version,  // --version: name and version on standard output, status 0
        refuse,   // a bad command line: refusal_text(error) on standard error, status 2
    };
    Action action = Action::run;
    ScreenChoice screen = ScreenChoice::window_else_terminal;
    bool fullscreen = false;
    // --window-keys: keys typed in the window count even when standard input
    // is not a terminal, and standard input is not read. A desktop launcher
    // gives the program /dev/null, whose end would otherwise end it at once.
    bool window_keys = false;
    // One line, without the program's name, when the command line is refused.
    std::string error;
};

// The arguments after the program's name, parsed with getopt_long.
CommandLine parse_command_line(const std::vector<std::string>& arguments);

// What --help prints.
std::string usage_text();
// What a refused command line prints: the program's name and `error` on one
// line, then where to read more, as command-line programs do.
std::string refusal_text(const std::string& error);
// What --version prints.
std::string version_text();

inline constexpr int BAD_COMMAND_LINE_STATUS = 2;
