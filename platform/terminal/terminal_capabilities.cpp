#include "platform/terminal/terminal_capabilities.h"

#include "platform/terminal/ncurses_api.h"

// After curses.h, which it builds on. It defines the capabilities as macros
// (`lines`, `columns`...), so it is kept to this file.
#include <term.h>

namespace terminal {

namespace {

const char* string_of(const char* capability) {
    const char* const value = tigetstr(capability);
    return value == reinterpret_cast<const char*>(-1) ? nullptr : value;
}

// The bytes of a capability as they go to the terminal: the padding
// (`$<5>`), a delay for terminals of long ago, is left out.
std::string without_padding(const char* value) {
    std::string bytes;
    for (const char* at = value; at && *at; ++at) {
        if (at[0] == '$' && at[1] == '<') {
            const char* close = at + 2;
            while (*close && *close != '>') ++close;
            if (*close == '>') {
                at = close;
                continue;
            }
        }
        bytes += *at;
    }
    return bytes;
}

std::string bytes_of(const char* capability) {
    return without_padding(string_of(capability));
}

// A `Sync` that takes its one parameter (1 begins, 2 ends), as terminfo
// defines it.
void describe_update(const char* sync, TerminalDescription& description) {
    if (!sync) return;
    const char* const begin = tiparm(sync, 1);
    if (!begin) return;
    description.begin_update = without_padding(begin);
    const char* const end = tiparm(sync, 2);
    if (!end) {
        description.begin_update.clear();
        return;
    }
    description.end_update = without_padding(end);
    if (description.begin_update.empty() || description.end_update.empty()) {
        description.begin_update.clear();
        description.end_update.clear();
    }
}

}  // namespace

TerminalDescription describe_terminal(int fd) {
    TerminalDescription description;
    int error = 0;
    if (setupterm(nullptr, fd, &error) != OK) {
        // A hardcopy terminal's description is there, but ncurses refuses
        // it: it can place nothing.
        description.found = error == 1;
        return description;
    }
    description.found = true;
    description.addresses_cursor = string_of("cup") != nullptr;
    description.alternate_screen = string_of("smcup") != nullptr;
    describe_update(string_of("Sync"), description);
    std::string& leave = description.leave_full_screen;
    leave = description.end_update + bytes_of("sgr0") + bytes_of("op");
    if (!description.alternate_screen) leave += bytes_of("clear");
    leave += bytes_of("cnorm") + bytes_of("rmkx") + bytes_of("rmcup");
    del_curterm(cur_term);
    return description;
}

}  // namespace terminal
