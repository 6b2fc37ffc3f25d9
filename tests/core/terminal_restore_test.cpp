#include "platform/core/terminal_restore.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <optional>
#include <string>

#include "tests/support/case_name.h"
#include "tests/support/forked_child.h"

namespace {

// Every signal is caught but those left to their present disposition.
bool leaves_none(int, const struct sigaction&) {
    return false;
}

// How the child ended, what reached the terminal, and whether its line
// settings were put back.
struct ChildEnd {
    int signal_number = 0;
    std::string written;
    bool line_settings_as_found = false;
};

// In a child on a pseudo-terminal, so that the signal ends only the child:
// `act(terminal_fd, found)` gets the terminal in raw mode, with the line
// settings found before it, and raises what it likes; every signal starts at
// its default action.
template <class Act>
ChildEnd run_on_a_terminal(Act act) {
    int controller = -1;
    int terminal_fd = -1;
    if (openpty(&controller, &terminal_fd, nullptr, nullptr, nullptr) != 0) return {};
    termios found{};
    tcgetattr(terminal_fd, &found);
    const pid_t child = fork();
    if (child == 0) {
        ending_signals::for_each([](int signal_number) { signal(signal_number, SIG_DFL); });
        termios raw = found;
        cfmakeraw(&raw);
        tcsetattr(terminal_fd, TCSANOW, &raw);
        act(terminal_fd, found);
        _exit(0);
    }
    ChildEnd end;
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFSIGNALED(status)) end.signal_number = WTERMSIG(status);
    termios now{};
    tcgetattr(terminal_fd, &now);
    end.line_settings_as_found = now.c_lflag == found.c_lflag && now.c_iflag == found.c_iflag &&
                                 now.c_oflag == found.c_oflag;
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

// Several restores may live at once (the terminal's full screen, released,
// beside the console's wait for a key): a signal puts back what the caught
// one holds, whichever was made last.
struct RestoreCase {
    const char* name;
    void (*act)(int terminal_fd, const termios& found);
    std::string written;
    bool line_settings_put_back;
};

class CaughtRestore : public ::testing::TestWithParam<RestoreCase> {};

TEST_P(CaughtRestore, PutsBackWhatItHoldsThenEndsByTheSignal) {
    SKIP_WHERE_A_FORKED_CHILD_NEVER_RUNS();
    const ChildEnd end = run_on_a_terminal(GetParam().act);
    EXPECT_EQ(end.signal_number, SIGQUIT);
    EXPECT_EQ(end.written, GetParam().written);
    EXPECT_EQ(end.line_settings_as_found, GetParam().line_settings_put_back);
}

INSTANTIATE_TEST_SUITE_P(
    Restores, CaughtRestore,
    ::testing::Values(RestoreCase{"bytes_then_line_settings",
                                  [](int terminal_fd, const termios& found) {
                                      TerminalRestore restore(terminal_fd, "leave", found);
                                      restore.catch_signals(leaves_none);
                                      raise(SIGQUIT);
                                  },
                                  "leave", true},
                      RestoreCase{"line_settings_alone",
                                  [](int terminal_fd, const termios& found) {
                                      TerminalRestore restore(terminal_fd, "", found);
                                      restore.catch_signals(leaves_none);
                                      raise(SIGQUIT);
                                  },
                                  "", true},
                      RestoreCase{"bytes_alone",
                                  [](int terminal_fd, const termios&) {
                                      TerminalRestore restore(terminal_fd, "leave", std::nullopt);
                                      restore.catch_signals(leaves_none);
                                      raise(SIGQUIT);
                                  },
                                  "leave", false},
                      RestoreCase{"the_caught_one_not_one_made_later",
                                  [](int terminal_fd, const termios& found) {
                                      TerminalRestore caught(terminal_fd, "caught", found);
                                      caught.catch_signals(leaves_none);
                                      const TerminalRestore later(terminal_fd, "later",
                                                                  std::nullopt);
                                      raise(SIGQUIT);
                                  },
                                  "caught", true},
                      RestoreCase{"caught_again_after_another_was",
                                  [](int terminal_fd, const termios& found) {
                                      TerminalRestore first(terminal_fd, "first", found);
                                      TerminalRestore second(terminal_fd, "second", std::nullopt);
                                      first.catch_signals(leaves_none);
                                      first.release_signals();
                                      second.catch_signals(leaves_none);
                                      second.release_signals();
                                      first.catch_signals(leaves_none);
                                      raise(SIGQUIT);
                                  },
                                  "first", true},
                      RestoreCase{"bytes_beyond_the_capacity_cut",
                                  [](int terminal_fd, const termios& found) {
                                      const std::string long_bytes(
                                          TerminalRestore::BYTES_CAPACITY + 10, 'x');
                                      TerminalRestore restore(terminal_fd, long_bytes, found);
                                      restore.catch_signals(leaves_none);
                                      raise(SIGQUIT);
                                  },
                                  std::string(TerminalRestore::BYTES_CAPACITY, 'x'), true}),
    CaseName{});

}  // namespace
