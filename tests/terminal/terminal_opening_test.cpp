// Why the terminal on standard output can or cannot take the picture, as the
// real opener finds it in a child on a pseudo-terminal of the test's own.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ostream>
#include <string>
#include <variant>

#include "platform/core/clock.h"
#include "platform/core/ending_signals.h"
#include "platform/terminal/open_terminal.h"
#include "tests/support/case_name.h"
#include "tests/support/forked_child.h"

namespace terminal {
namespace {

using Reason = NoTerminal::Reason;

// The child's exit status says what the opening gave.
constexpr int OPENED = 0;
constexpr int REASON_BASE = 10;  // plus the reason, for those other than no_resources
constexpr int TOO_MANY_OPEN_FILES = 30;
constexpr int OTHER_RESOURCE = 31;
constexpr int WRONG_TYPE = 3;      // a reason about TERM that names another
constexpr int LEFT_SOMETHING = 4;  // a failed opening left a descriptor or a handler

constexpr int LOOKED_AT_SIGNALS[] = {SIGINT,   SIGTERM, SIGHUP,  SIGTSTP,
                                     SIGWINCH, SIGCONT, SIGQUIT, SIGSEGV};

int status_of(const TerminalOpening& opening, const char* term, int spare) {
    const auto* none = std::get_if<NoTerminal>(&opening);
    if (!none) return OPENED;
    // Nothing of the attempt is left: no descriptor, no handler.
    for (int fd = 3; fd < 3 + spare; ++fd) {
        if (fcntl(fd, F_GETFD) != -1) return LEFT_SOMETHING;
    }
    for (const int signal_number : LOOKED_AT_SIGNALS) {
        struct sigaction now {};
        sigaction(signal_number, nullptr, &now);
        if (now.sa_handler != SIG_DFL) return LEFT_SOMETHING;
    }
    if (none->reason == Reason::no_resources) {
        return none->error == EMFILE ? TOO_MANY_OPEN_FILES : OTHER_RESOURCE;
    }
    const bool about_the_type =
        none->reason == Reason::unknown_type || none->reason == Reason::cannot_place_cursor;
    if (about_the_type && none->type != (term ? term : "")) return WRONG_TYPE;
    return REASON_BASE + static_cast<int>(none->reason);
}

// Opens the terminal in a child whose standard input and output are a
// pseudo-terminal (standard output /dev/null when `output_is_a_terminal`
// is false), TERM `term` (unset when null), with `spare` descriptors free
// beyond the standard three; gives the child's exit status.
int open_in_a_child(const char* term, int spare, bool output_is_a_terminal = true) {
    int controller = -1;
    int terminal_fd = -1;
    if (openpty(&controller, &terminal_fd, nullptr, nullptr, nullptr) != 0) return -1;
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        ending_signals::for_each([](int signal_number) { signal(signal_number, SIG_DFL); });
        for (const int signal_number : LOOKED_AT_SIGNALS) signal(signal_number, SIG_DFL);
        dup2(terminal_fd, STDIN_FILENO);
        if (output_is_a_terminal) {
            dup2(terminal_fd, STDOUT_FILENO);
        } else {
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, STDOUT_FILENO);
        }
        closefrom(3);
        SystemClock clock;
        // The undefined-behaviour sanitizer makes a pipe of its own the first
        // time it checks an object's dynamic type, and takes a failure to
        // make one for a wrong type: a build with it opens the screen once
        // with room to spare, so that its checks are made and kept before
        // the descriptors run short. Closed, the screen leaves nothing.
        if (output_is_a_terminal) {
            setenv("TERM", "xterm-256color", 1);
            open_terminal(false, clock);
        }
        if (term) {
            setenv("TERM", term, 1);
        } else {
            unsetenv("TERM");
        }
        const rlimit limit{static_cast<rlim_t>(3 + spare), static_cast<rlim_t>(3 + spare)};
        setrlimit(RLIMIT_NOFILE, &limit);
        TerminalOpening opening = open_terminal(false, clock);
        // Opened, it ends without leaving the full screen.
        _exit(status_of(opening, term, spare));
    }
    close(terminal_fd);
    // What it draws on opening is taken, so that it never waits to write.
    int status = 0;
    char bytes[4096];
    while (waitpid(child, &status, WNOHANG) == 0) {
        pollfd ready{controller, POLLIN, 0};
        if (poll(&ready, 1, 20) == 1 && read(controller, bytes, sizeof bytes) <= 0) {
            waitpid(child, &status, 0);
            break;
        }
    }
    close(controller);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

constexpr int ROOMY = 64;

struct OpeningCase {
    const char* name;
    const char* term;  // null: unset
    bool output_is_a_terminal;
    int status;

    friend void PrintTo(const OpeningCase& opening, std::ostream* out) { *out << opening.name; }
};

class OpeningTheTerminal : public ::testing::TestWithParam<OpeningCase> {};

TEST_P(OpeningTheTerminal, GivesTheScreenOrWhyNot) {
    SKIP_WHERE_A_FORKED_CHILD_NEVER_RUNS();
    const OpeningCase& opening = GetParam();
    EXPECT_EQ(open_in_a_child(opening.term, ROOMY, opening.output_is_a_terminal), opening.status);
}

constexpr int because(Reason reason) {
    return REASON_BASE + static_cast<int>(reason);
}

INSTANTIATE_TEST_SUITE_P(
    Terms, OpeningTheTerminal,
    ::testing::Values(OpeningCase{"xterm", "xterm-256color", true, OPENED},
                      OpeningCase{"linux_console", "linux", true, OPENED},
                      OpeningCase{"dumb", "dumb", true, because(Reason::cannot_place_cursor)},
                      OpeningCase{"unknown_type", "xyzzy", true, because(Reason::unknown_type)},
                      OpeningCase{"unset", nullptr, true, because(Reason::no_type)},
                      OpeningCase{"empty", "", true, because(Reason::no_type)},
                      // Before anything about the type: a dumb terminal is no matter then.
                      OpeningCase{"output_to_a_file", "dumb", false,
                                  because(Reason::not_a_terminal)}),
    CaseName{});

// At every limit of open files too low for the terminal, it says so, never
// that the type is unknown; from the least limit that is enough, it opens.
TEST(TerminalOpeningAtTheLimitOfOpenFiles, SaysTooManyOpenFilesUntilThereIsRoom) {
    SKIP_WHERE_A_FORKED_CHILD_NEVER_RUNS();
    int spare = 0;
    for (; spare < ROOMY; ++spare) {
        const int status = open_in_a_child("xterm-256color", spare);
        if (status == OPENED) break;
        EXPECT_EQ(status, TOO_MANY_OPEN_FILES) << spare << " spare descriptors";
    }
    EXPECT_GT(spare, 0);
    EXPECT_LT(spare, ROOMY) << "it never opened";
    for (int more = spare + 1; more < spare + 4; ++more) {
        EXPECT_EQ(open_in_a_child("xterm-256color", more), OPENED) << more << " spare descriptors";
    }
}

}  // namespace
}  // namespace terminal
