/*
 * Checks what a terminal is left with when a signal ends a process that holds a TerminalRestore.
 * Each case runs in a child whose terminal goes into raw mode first; it builds one or two
 * restores, has one of them catch the signals and raises SIGQUIT. The parent then compares the
 * signal that ended the child, the bytes written and whether the line settings are as found. The
 * order of calls matters: the restore whose catch_signals ran last is the one expected to act.
 */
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
#include "tests/support/child_on_a_terminal.h"
#include "tests/support/forked_child.h"

namespace {

// Every signal is caught but those left to their present disposition.
bool leaves_none(int, const struct sigaction&) {
    // False for every signal exempts none, so SIGQUIT is caught whatever its disposition in the
    // child.
    return false;
}

// In a child on a terminal in raw mode: `act(terminal_fd, found)` raises
// what it likes.
template <class Act>
ChildEnd run_on_a_terminal(Act act) {
    return run_child_on_a_terminal([&](int terminal_fd, const termios& found) {
        // Without raw mode the settings would still be as found when nothing puts them back, and
        // the check on them could not tell the two apart.
        enter_raw_mode(terminal_fd, found);
        act(terminal_fd, found);
    });
}

// Several restores may live at once (the terminal's full screen, released,
// beside the console's wait for a key): a signal puts back what the caught
// one holds, whichever was made last.
struct RestoreCase {
    const char* name;
    void (*act)(int terminal_fd, const termios& found);
    std::string written;
    // False where the restore holds no settings: the terminal then stays in raw mode.
    bool line_settings_put_back;
};

class CaughtRestore : public ::testing::TestWithParam<RestoreCase> {};

TEST_P(CaughtRestore, PutsBackWhatItHoldsThenEndsByTheSignal) {
    SKIP_WHERE_A_FORKED_CHILD_NEVER_RUNS();
    const ChildEnd end = run_on_a_terminal(GetParam().act);
    // Catching the signal must not swallow it: the child has to die of SIGQUIT, not exit by
    // itself.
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
                                      // Raised with the restore still in scope, so what the parent
                                      // finds comes from the caught signal and not from leaving
                                      // the lambda.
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
                                      // nullopt means no settings to put back, hence the false
                                      // below.
                                      TerminalRestore restore(terminal_fd, "leave", std::nullopt);
                                      restore.catch_signals(leaves_none);
                                      raise(SIGQUIT);
                                  },
                                  "leave", false},
                      RestoreCase{"the_caught_one_not_one_made_later",
                                  [](int terminal_fd, const termios& found) {
                                      TerminalRestore caught(terminal_fd, "caught", found);
                                      caught.catch_signals(leaves_none);
                                      // Alive at the signal but never caught, so its bytes must
                                      // not show up in the output.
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
                                      // Each restore releases before the other catches; the last
                                      // to catch is `first` again, so only its bytes and settings
                                      // count.
                                      first.release_signals();
                                      second.catch_signals(leaves_none);
                                      second.release_signals();
                                      first.catch_signals(leaves_none);
                                      raise(SIGQUIT);
                                  },
                                  "first", true},
                      RestoreCase{"bytes_beyond_the_capacity_cut",
                                  [](int terminal_fd, const termios& found) {
                                      // Ten bytes too many: exactly BYTES_CAPACITY of them are
                                      // expected, and the line settings still come back.
                                      const std::string long_bytes(
                                          TerminalRestore::BYTES_CAPACITY + 10, 'x');
                                      TerminalRestore restore(terminal_fd, long_bytes, found);
                                      restore.catch_signals(leaves_none);
                                      raise(SIGQUIT);
                                  },
                                  std::string(TerminalRestore::BYTES_CAPACITY, 'x'), true}),
    CaseName{});

}  // namespace
