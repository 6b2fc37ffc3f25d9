#include "platform/terminal/terminal_capabilities.h"

#include <unistd.h>

#include "platform/terminal/ncurses_api.h"

// After curses.h, which it builds on. It defines the capabilities as macros
// (`lines`, `columns`...), so it is kept to this file.
#include <term.h>

namespace terminal {

namespace {

bool has_string(const char* capability) {
    const char* const value = tigetstr(capability);
    return value != nullptr && value != reinterpret_cast<const char*>(-1);
}

}  // namespace

bool terminal_can_address_cursor() {
    int error = 0;
    if (setupterm(nullptr, STDOUT_FILENO, &error) != OK) return false;
    const bool addressable = has_string("cup");
    del_curterm(cur_term);
    return addressable;
}

bool terminal_has_alternate_screen() {
    return has_string("smcup");
}

}  // namespace terminal
