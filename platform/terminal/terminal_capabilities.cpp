#include "platform/terminal/terminal_capabilities.h"

#include <unistd.h>

#include "platform/terminal/ncurses_api.h"

// After curses.h, which it builds on. It defines the capabilities as macros
// (`lines`, `columns`...), so it is kept to this file.
#include <term.h>

bool terminal_can_address_cursor() {
    int error = 0;
    if (setupterm(nullptr, STDOUT_FILENO, &error) != OK) return false;
    const char* const move_cursor = tigetstr("cup");
    const bool addressable =
        move_cursor != nullptr && move_cursor != reinterpret_cast<const char*>(-1);
    del_curterm(cur_term);
    return addressable;
}
