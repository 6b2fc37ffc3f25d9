#pragma once

namespace terminal {

// Whether the terminal on standard output, as TERM names it, can move the
// cursor to any cell. False when TERM is unset or unknown.
bool terminal_can_address_cursor();

// Whether the current ncurses terminal has an alternate screen to draw on,
// so that leaving it brings back the main screen as it was.
bool terminal_has_alternate_screen();

}  // namespace terminal
