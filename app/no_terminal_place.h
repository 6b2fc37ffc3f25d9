#pragma once

#include <cstring>
#include <string>

#include "platform/terminal/open_terminal.h"

// Why the terminal cannot take the picture, as the user reads it on the
// fatal path after "no terminal: ".
inline std::string reason_for_no_terminal(const terminal::NoTerminal& none) {
    using Reason = terminal::NoTerminal::Reason;
    switch (none.reason) {
        case Reason::not_a_terminal:
            return "standard output is not one";
        case Reason::no_type:
            return "TERM is not set";
        case Reason::unknown_type:
            return "the terminal type \"" + none.type + "\" is unknown";
        case Reason::cannot_place_cursor:
            return "the terminal type \"" + none.type + "\" cannot place the cursor";
        case Reason::no_resources:
            break;
    }
    std::string error = std::strerror(none.error);
    if (!error.empty() && error[0] >= 'A' && error[0] <= 'Z') error[0] += 'a' - 'A';
    return "it cannot be set up: " + error;
}

// The place line with --terminal, where nothing else will do.
inline std::string place_for_no_terminal(const terminal::NoTerminal& none) {
    return "in select_screen: no terminal: " + reason_for_no_terminal(none);
}
