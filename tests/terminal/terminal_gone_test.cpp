// A terminal that hangs up under the picture ends the program with
// TerminalGone, whatever the program is doing, in a child on a
// pseudo-terminal whose other end the test closes.

#include "platform/terminal/terminal_gone.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ostream>
#include <string>
#include <variant>

#include "platform/core/clock.h"
#include "platform/core/ending_signals.h"
#include "platform/core/program_ended.h"
#include "platform/terminal/open_terminal.h"
#include "tests/support/case_name.h"
#include "tests/support/forked_child.h"
#include "tests/support/terminal_frame_floor.h"

namespace terminal {
namespace {

using terminal_floor::playback_page;

// The child's exit status.
constexpr int ENDED_AS_GONE = 0;
constexpr int NOT_OPENED = 2;
constexpr int WENT_ON = 3;          // the terminal was gone, and nothing said so
constexpr int ENDED_OTHERWISE = 4;  // by something else than TerminalGone
constexpr int WAITED_IT_OUT = 5;    // a wait slept to its deadline
constexpr int WRONG_MESSAGE = 6;

// A wait far longer than the loss takes to be seen.
constexpr auto LONG_WAIT = std::chrono::seconds(20);

struct GoneCase {
    const char* name;
    // What the program does once the terminal has gone.
    void (*act)(Screen& screen, Clock& clock);

    friend void PrintTo(const GoneCase& gone, std::ostream* out) { *out << gone.name; }
};

class TerminalGoneAt : public ::testing::TestWithParam<GoneCase> {};

// After the first page is on the terminal, its other end closes.
int run_until_gone(const GoneCase& gone) {
    int controller = -1;
    int terminal_fd = -1;
    int ready[2] = {-1, -1};
    int go[2] = {-1, -1};
    winsize size{};
    size.ws_col = 80;
    size.ws_row = 24;
    if (openpty(&controller, &terminal_fd, nullptr, nullptr, &size) != 0) return -1;
    if (pipe2(ready, O_CLOEXEC) != 0 || pipe2(go, O_CLOEXEC) != 0) return -1;
    // The pages are worked out before the child starts, once.
    playback_page(0);
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        ending_signals::for_each([](int signal_number) { signal(signal_number, SIG_DFL); });
        dup2(terminal_fd, STDIN_FILENO);
        dup2(terminal_fd, STDOUT_FILENO);
        close(terminal_fd);
        close(controller);
        setenv("TERM", "xterm-256color", 1);
        SystemClock clock;
        TerminalOpening opening = open_terminal(false, clock);
        auto* screen = std::get_if<std::unique_ptr<Screen>>(&opening);
        if (!screen) _exit(NOT_OPENED);
        (*screen)->present_page(playback_page(0));
        const char byte = 0;
        if (write(ready[1], &byte, 1) != 1) _exit(NOT_OPENED);
        // Ended by the parent once the terminal is gone.
        close(go[1]);
        char answer = 0;
        if (read(go[0], &answer, 1) != 0) _exit(NOT_OPENED);
        int status = WENT_ON;
        try {
            gone.act(**screen, clock);
        } catch (const TerminalGone& failure) {
            const std::string message = failure.what();
            status =
                message.rfind("the terminal went away: ", 0) == 0 ? ENDED_AS_GONE : WRONG_MESSAGE;
        } catch (const ProgramEnded&) {
            status = ENDED_OTHERWISE;
        }
        // What can be restored is: the screen closes without hanging.
        screen->reset();
        _exit(status);
    }
    close(terminal_fd);
    close(ready[1]);
    close(go[0]);
    // Its first page, then the terminal hangs up.
    char byte = 0;
    char bytes[4096];
    for (;;) {
        pollfd watched[2] = {{controller, POLLIN, 0}, {ready[0], POLLIN, 0}};
        if (poll(watched, 2, 10000) <= 0) break;
        if (watched[1].revents & (POLLIN | POLLHUP)) {
            [[maybe_unused]] const ssize_t got = read(ready[0], &byte, 1);
            break;
        }
        if (read(controller, bytes, sizeof bytes) <= 0) break;
    }
    close(controller);
    close(ready[0]);
    close(go[1]);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_P(TerminalGoneAt, EndsTheProgram) {
    SKIP_WHERE_A_FORKED_CHILD_NEVER_RUNS();
    EXPECT_EQ(run_until_gone(GetParam()), ENDED_AS_GONE);
}

// Playback's pages in turn, each one a write.
void present_pages(Screen& screen, Clock&) {
    for (int frame = 1; frame < 600; ++frame) screen.present_page(playback_page(frame));
}

// Pixels plotted onto the visual page, shown at once.
void plot_pages(Screen& screen, Clock&) {
    for (int frame = 1; frame < 600; ++frame) screen.refresh_pixels(playback_page(frame));
}

// Nothing is drawn: only the wait can see the terminal go.
void wait_long(Screen& screen, Clock& clock) {
    const Deadline start = clock.now();
    screen.handle_events_until(start + LONG_WAIT, nullptr);
    if (clock.now() - start >= LONG_WAIT) _exit(WAITED_IT_OUT);
}

// Nothing is drawn, and the events are handled without a wait, as while a
// key poll waits for a byte of redirected input.
void handle_events_now_and_then(Screen& screen, Clock& clock) {
    const Deadline start = clock.now();
    while (clock.now() - start < LONG_WAIT) {
        screen.handle_events_until(clock.now(), nullptr);
        clock.sleep_until(clock.now() + std::chrono::milliseconds(5));
    }
}

INSTANTIATE_TEST_SUITE_P(Moments, TerminalGoneAt,
                         ::testing::Values(GoneCase{"presenting_pages", present_pages},
                                           GoneCase{"plotting", plot_pages},
                                           GoneCase{"waiting", wait_long},
                                           GoneCase{"handling_events", handle_events_now_and_then}),
                         CaseName{});

}  // namespace
}  // namespace terminal
