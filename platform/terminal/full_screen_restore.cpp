/*
 * Ties the bytes that leave the full screen to the line settings read at construction, and picks
 * the signals that may trigger them.
 */
#include "platform/terminal/full_screen_restore.h"

#include <termios.h>

#include <optional>

namespace terminal {

namespace {

std::optional<termios> line_settings_found(int terminal_fd) {
    termios found{};
    // This fails when the descriptor is not a terminal, leaving no settings to put back.
    if (tcgetattr(terminal_fd, &found) != 0) return std::nullopt;
    return found;
}

}  // namespace

// Construct this before anything changes the line settings, since they are read here once.
FullScreenRestore::FullScreenRestore(std::string_view leave_bytes, int terminal_fd,
                                     bool (*is_taken_by_loop)(int))
    : is_taken_by_loop_(is_taken_by_loop),
      restore_(terminal_fd, leave_bytes, line_settings_found(terminal_fd)) {}

void FullScreenRestore::catch_signals() {
    restore_.catch_signals([this](int signal_number, const struct sigaction& current) {
        return is_taken_by_loop_(signal_number) || current.sa_handler == SIG_IGN;
    });
}

void FullScreenRestore::release_signals() {
    restore_.release_signals();
}

}  // namespace terminal
