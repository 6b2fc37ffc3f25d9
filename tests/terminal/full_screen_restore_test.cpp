#include "platform/terminal/full_screen_restore.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/core/ending_signals.h"
#include "tests/support/case_name.h"
#include "tests/support/child_on_a_terminal.h"
#include "tests/support/forked_child.h"

namespace terminal {
namespace {

constexpr char LEAVE[] = "\033[?1049l\033[?25h";

bool never_through_loop(int) {
    return false;
}
bool interrupt_through_loop(int signal_number) {
    return signal_number == SIGINT;
}

// A terminal in the full screen: in a child, the restore takes the line
// settings a shell leaves, the terminal goes to raw mode as ncurses would, the
// signals are caught, and then `act`.
template <class Act>
ChildEnd run_in_full_screen(bool (*through_loop)(int), Act act) {
    return run_child_on_a_terminal([&](int terminal_fd, const termios& found) {
        FullScreenRestore restore(LEAVE, terminal_fd, through_loop);
        enter_raw_mode(terminal_fd, found);
        restore.catch_signals();
        act(restore);
    });
}

struct SignalCase {
    const char* name;
    int signal_number;
};

class RestoringSignal : public ::testing::TestWithParam<SignalCase> {};

// The terminal is as found, and the process ended by the signal itself.
TEST_P(RestoringSignal, RestoresThenEndsByTheSignal) {
    SKIP_WHERE_A_FORKED_CHILD_NEVER_RUNS();
    const int signal_number = GetParam().signal_number;
    const ChildEnd end =
        run_in_full_screen(never_through_loop, [&](FullScreenRestore&) { raise(signal_number); });
    EXPECT_EQ(end.signal_number, signal_number);
    EXPECT_EQ(end.written, LEAVE);
    EXPECT_TRUE(end.line_settings_as_found);
}

INSTANTIATE_TEST_SUITE_P(
    Signals, RestoringSignal,
    ::testing::Values(SignalCase{"quit", SIGQUIT}, SignalCase{"pipe", SIGPIPE},
                      SignalCase{"user_1", SIGUSR1}, SignalCase{"alarm", SIGALRM},
                      SignalCase{"segmentation_fault", SIGSEGV}, SignalCase{"bus_error", SIGBUS},
                      SignalCase{"floating_point", SIGFPE},
                      SignalCase{"illegal_instruction", SIGILL}, SignalCase{"abort", SIGABRT},
                      SignalCase{"terminate", SIGTERM}, SignalCase{"real_time_last", SIGRTMAX}),
    CaseName{});

// Real crashes, from inside the faulting code, not sent from outside.
volatile int deeper_than_any_stack = 1 << 30;
int overflow_the_stack(int depth) {
    if (depth == deeper_than_any_stack) return 0;
    volatile char frame[1024];
    frame[0] = static_cast<char>(depth);
    return overflow_the_stack(depth + 1) + frame[0];
}

struct CrashCase {
    const char* name;
    int signal_number;
    void (*crash)();
};

class Crash : public ::testing::TestWithParam<CrashCase> {};

TEST_P(Crash, RestoresThenEndsByTheSignal) {
    SKIP_WHERE_A_FORKED_CHILD_NEVER_RUNS();
    const ChildEnd end =
        run_in_full_screen(never_through_loop, [&](FullScreenRestore&) { GetParam().crash(); });
    EXPECT_EQ(end.signal_number, GetParam().signal_number);
    EXPECT_EQ(end.written, LEAVE);
    EXPECT_TRUE(end.line_settings_as_found);
}

INSTANTIATE_TEST_SUITE_P(Crashes, Crash,
                         ::testing::Values(CrashCase{"abort", SIGABRT, [] { std::abort(); }},
                                           CrashCase{"write_to_a_read_only_page", SIGSEGV,
                                                     [] {
                                                         void* page = mmap(
                                                             nullptr, 4096, PROT_READ,
                                                             MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
                                                         *static_cast<volatile char*>(page) = 1;
                                                     }},
                                           // Only a handler on a stack of its own can run then.
                                           CrashCase{"stack_overflow", SIGSEGV,
                                                     [] { overflow_the_stack(0); }}),
                         CaseName{});

// The signals the loop takes are left to it, and so is a signal ignored when
// the full screen began.
TEST(FullScreenRestore, LeavesTheLoopsSignalsAndIgnoredOnesAlone) {
    SKIP_WHERE_A_FORKED_CHILD_NEVER_RUNS();
    const ChildEnd end = run_in_full_screen(interrupt_through_loop, [](FullScreenRestore&) {
        struct sigaction current {};
        sigaction(SIGINT, nullptr, &current);
        if (current.sa_handler != SIG_DFL) _exit(10);
        signal(SIGPIPE, SIG_IGN);
        FullScreenRestore again(LEAVE, STDERR_FILENO, never_through_loop);
        again.catch_signals();
        raise(SIGPIPE);
        _exit(0);
    });
    EXPECT_EQ(end.signal_number, 0);
    EXPECT_EQ(end.exit_status, 0);
}

// Released (the full screen left), a signal finds its previous disposition
// and there is nothing to restore.
TEST(FullScreenRestore, ReleasedSignalsHaveTheirPreviousDisposition) {
    SKIP_WHERE_A_FORKED_CHILD_NEVER_RUNS();
    const ChildEnd end = run_in_full_screen(never_through_loop, [](FullScreenRestore& restore) {
        restore.release_signals();
        raise(SIGUSR1);
    });
    EXPECT_EQ(end.signal_number, SIGUSR1);
    EXPECT_EQ(end.written, "");
    EXPECT_FALSE(end.line_settings_as_found) << "the raw mode stays: nothing restored it";
}

// Caught again after a release (the return from a suspend), it restores again.
TEST(FullScreenRestore, CaughtAgainAfterARelease) {
    SKIP_WHERE_A_FORKED_CHILD_NEVER_RUNS();
    const ChildEnd end = run_in_full_screen(never_through_loop, [](FullScreenRestore& restore) {
        restore.release_signals();
        restore.catch_signals();
        raise(SIGQUIT);
    });
    EXPECT_EQ(end.signal_number, SIGQUIT);
    EXPECT_EQ(end.written, LEAVE);
    EXPECT_TRUE(end.line_settings_as_found);
}

}  // namespace
}  // namespace terminal
