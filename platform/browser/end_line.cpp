/*
 * Builds one sentence in pieces, then adds the restart hint: status 3 with touches gives "Spindles
 * has ended (exit status 3). Tap to run it again."
 */
#include "platform/browser/end_line.h"

namespace browser {

std::string end_line(int status, Controls controls) {
    std::string line = "Spindles has ended";
    if (status != 0) line += " (exit status " + std::to_string(status) + ")";
    switch (controls) {
        case Controls::touches:
            return line + ". Tap to run it again.";
        case Controls::pad:
            return line + ". Press A to run it again.";
        // Falls to the return after the switch, so every path returns a line.
        case Controls::keys:
            break;
    }
    return line + ". Press a key or click to run it again.";
}

}  // namespace browser
