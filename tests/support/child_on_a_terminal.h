#pragma once

// A child process on a pseudo-terminal of a test's own, so that a signal
// it raises ends only the child: what ended it, what reached the terminal,
// and whether the line settings found before it are back. A test that uses
// it starts with SKIP_WHERE_A_FORKED_CHILD_NEVER_RUNS().

#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "platform/core/ending_signals.h"

struct ChildEnd {
    int signal_number = 0;  // 0 when the child exited
    int exit_status = -1;   // -1 when a signal ended it
    std::string written;
    bool line_settings_as_found = false;
};

// The raw mode a full-screen program puts the terminal in, as ncurses does.
inline void enter_raw_mode(int terminal_fd, const termios& found) {
    termios raw = found;
    cfmakeraw(&raw);
    tcsetattr(terminal_fd, TCSANOW, &raw);
}

// `act(terminal_fd, found)` runs in the child, every signal at its default
// action whatever the test inherited (a background job ignores SIGINT and
// SIGQUIT), with `found` the terminal's line settings as a shell leaves
// them; the child exits with status 0 if `act` returns.
template <class Act>
ChildEnd run_child_on_a_terminal(Act act) {
    int controller = -1;
    int terminal_fd = -1;
    if (openpty(&controller, &terminal_fd, nullptr, nullptr, nullptr) != 0) return {};
    termios found{};
    tcgetattr(terminal_fd, &found);
    const pid_t child = fork();
    if (child == 0) {
        ending_signals::for_each([](int signal_number) { signal(signal_number, SIG_DFL); });
        act(terminal_fd, found);
        _exit(0);
    }
    ChildEnd end;
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFSIGNALED(status)) end.signal_number = WTERMSIG(status);
    if (WIFEXITED(status)) end.exit_status = WEXITSTATUS(status);
    termios now{};
    tcgetattr(terminal_fd, &now);
    end.line_settings_as_found = now.c_lflag == found.c_lflag && now.c_iflag == found.c_iflag &&
                                 now.c_oflag == found.c_oflag && now.c_cflag == found.c_cflag;
    fcntl(controller, F_SETFL, O_NONBLOCK);
    char bytes[512];
    ssize_t got = 0;
    while ((got = read(controller, bytes, sizeof bytes)) > 0) {
        end.written.append(bytes, static_cast<std::size_t>(got));
    }
    close(controller);
    close(terminal_fd);
    return end;
}
