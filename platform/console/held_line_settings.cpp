#include "platform/console/held_line_settings.h"

#include <unistd.h>

#include <cerrno>

#include "platform/core/catch_signal.h"

namespace console {

namespace {

// What the handler puts back: set before it is installed.
int held_terminal = -1;
termios held_settings{};

extern "C" void put_back_held_settings(int) {
    const int saved_errno = errno;
    // SIGTTOU is not blocked in here: should the shell take the terminal
    // between the test and the change, the process stops rather than change
    // the shell's settings.
    const pid_t foreground = tcgetpgrp(held_terminal);
    if (foreground == -1 || foreground == getpgrp()) {
        tcsetattr(held_terminal, TCSANOW, &held_settings);
    }
    errno = saved_errno;
}

}  // namespace

HeldLineSettings::HeldLineSettings(int terminal_fd, const termios& settings) {
    held_terminal = terminal_fd;
    held_settings = settings;
    signal_handling::catch_signal(SIGCONT, put_back_held_settings,
                                  signal_handling::Handler::returns, &previous_);
}

HeldLineSettings::~HeldLineSettings() {
    sigaction(SIGCONT, &previous_, nullptr);
}

}  // namespace console
