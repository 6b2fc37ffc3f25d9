#pragma once

#include <string>

namespace terminal {

// What the terminal on `fd`, as TERM names it, can do, from its terminfo
// description.
struct TerminalDescription {
    // terminfo has a description of it, as TERM names it (a hardcopy
    // terminal's included, which ncurses refuses: it places nothing).
    // Without one the rest is false or empty.
    bool found = false;
    // It can move the cursor to any cell.
    bool addresses_cursor = false;
    // It has an alternate screen to draw on, so that leaving it brings back
    // the main screen as it was.
    bool alternate_screen = false;
    // What leaves the full screen without ncurses, for a signal handler: the
    // end of any update in progress, plain attributes and colours, the
    // picture cleared where there is no alternate screen, the cursor shown,
    // keypad mode off, the main screen back.
    std::string leave_full_screen;
    // Its synchronized update (terminfo's `Sync`, DEC mode 2026 on the
    // terminals that have it): what begins and ends a frame that must show
    // whole or not at all. Empty when it does not advertise one.
    std::string begin_update;
    std::string end_update;
};

TerminalDescription describe_terminal(int fd);

}  // namespace terminal
