#pragma once

#include <memory>
#include <string>
#include <variant>

#include "platform/core/clock.h"
#include "platform/core/screen.h"

namespace terminal {

// Why the picture cannot go to the terminal on standard output.
struct NoTerminal {
    enum class Reason {
        // Standard output is not a terminal.
        not_a_terminal,
        // TERM is not set, or empty.
        no_type,
        // No terminfo description of TERM can be found.
        unknown_type,
        // The terminal cannot move the cursor to any cell (a dumb or
        // hardcopy one): the picture would be one long line.
        cannot_place_cursor,
        // A resource the terminal needs could not be had (a descriptor,
        // memory): `error` is the system's errno, EMFILE at the limit of
        // open files.
        no_resources,
    };
    Reason reason = Reason::not_a_terminal;
    // TERM, for the reasons that concern it.
    std::string type;
    int error = 0;
};

// The terminal, or why there is none; never a null screen.
using TerminalOpening = std::variant<std::unique_ptr<Screen>, NoTerminal>;

// The terminal on standard output, full screen, paced on `clock`.
// `keys_from_terminal` is false when standard input is redirected and keys
// come from it instead.
TerminalOpening open_terminal(bool keys_from_terminal, Clock& clock);

}  // namespace terminal
