#include "platform/terminal/full_screen_restore.h"

#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/core/ending_signals.h"

namespace terminal {

namespace {

// What the handler uses: set before any signal is caught, never changed while
// one is.
char leave_bytes_kept[FullScreenRestore::LEAVE_BYTES_CAPACITY];
std::size_t leave_length = 0;
int terminal = -1;
termios line_settings_found{};
bool line_settings_known = false;

void write_all(int fd, const char* bytes, std::size_t length) {
    // A terminal held by flow control must not keep a crashing process for
    // ever: a few tries, then it ends without the rest.
    for (int tries = 0; length > 0 && tries < 64; ++tries) {
        const ssize_t written = write(fd, bytes, length);
        if (written > 0) {
            bytes += written;
            length -= static_cast<std::size_t>(written);
        } else if (written < 0 && errno != EINTR && errno != EAGAIN) {
            return;
        }
    }
}

extern "C" void restore_terminal_and_end(int signal_number) {
    // Every signal is blocked in here (SIGTTOU included): a process the shell
    // has put in the background still restores instead of stopping.
    write_all(terminal, leave_bytes_kept, leave_length);
    if (line_settings_known) tcsetattr(terminal, TCSANOW, &line_settings_found);
    ending_signals::end_by(signal_number);
}

}  // namespace

FullScreenRestore::FullScreenRestore(std::string_view leave_bytes, int terminal_fd,
                                     bool (*is_taken_by_loop)(int))
    : is_taken_by_loop_(is_taken_by_loop) {
    leave_length = std::min(leave_bytes.size(), sizeof leave_bytes_kept);
    std::copy_n(leave_bytes.data(), leave_length, leave_bytes_kept);
    terminal = terminal_fd;
    line_settings_known = tcgetattr(terminal_fd, &line_settings_found) == 0;
}

FullScreenRestore::~FullScreenRestore() {
    release_signals();
}

void FullScreenRestore::catch_signals() {
    if (caught_) return;
    caught_ = true;
    ending_signals::for_each([this](int signal_number) {
        if (is_taken_by_loop_(signal_number)) return;
        struct sigaction current {};
        sigaction(signal_number, nullptr, &current);
        if (current.sa_handler == SIG_IGN) return;
        ending_signals::catch_signal(signal_number, restore_terminal_and_end,
                                     &previous_[signal_number]);
        caught_signal_[signal_number] = true;
    });
}

void FullScreenRestore::release_signals() {
    if (!caught_) return;
    caught_ = false;
    for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
        if (!caught_signal_[signal_number]) continue;
        sigaction(signal_number, &previous_[signal_number], nullptr);
        caught_signal_[signal_number] = false;
    }
}

}  // namespace terminal
