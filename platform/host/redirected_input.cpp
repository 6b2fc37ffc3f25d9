/*
 * Waits for standard input with poll and takes single bytes with read, so no further input is
 * swallowed into a buffer. A terminal keystroke and redirected input end in the same loop; the
 * terminal path only changes the line settings around it.
 */
#include "platform/host/redirected_input.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace {

constexpr int WAIT_SLICE_MS = 4;

}  // namespace

std::optional<std::uint8_t> next_input_byte(const std::function<void()>& while_waiting) {
    for (;;) {
        pollfd input{STDIN_FILENO, POLLIN, 0};
        // With a callback the wait is cut into slices, so the callback gets a turn about every 4
        // ms; without one, -1 blocks until input or a signal.
        const int ready = poll(&input, 1, while_waiting ? WAIT_SLICE_MS : -1);
        if (ready < 0 && errno != EINTR) return std::nullopt;
        if (ready > 0) {
            if (input.revents & POLLNVAL) return std::nullopt;
            std::uint8_t byte = 0;
            const ssize_t got = read(STDIN_FILENO, &byte, 1);
            if (got == 1) return byte;
            // A closed pipe also wakes poll, and read then gives 0.
            if (got == 0) return std::nullopt;
            if (errno != EINTR && errno != EAGAIN) return std::nullopt;
        }
        if (while_waiting) while_waiting();
    }
}

std::optional<std::uint8_t> wait_for_any_key(bool stdin_is_terminal,
                                             const std::function<void()>& while_waiting) {
    if (!stdin_is_terminal) return next_input_byte(while_waiting);
    termios saved{};
    if (tcgetattr(STDIN_FILENO, &saved) != 0) return next_input_byte(while_waiting);
    termios raw = saved;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    // Restored on every way out, a closed window included.
    struct Restore {
        const termios& saved;
        ~Restore() { tcsetattr(STDIN_FILENO, TCSANOW, &saved); }
    } restore{saved};
    return next_input_byte(while_waiting);
}
