#pragma once

// The real terminal screen on a pseudo-terminal of a test's own, in a child
// process (it takes over standard input and output), for looking at the bytes
// it writes. Links with the terminal back end. A test that uses it starts
// with SKIP_WHERE_A_FORKED_CHILD_NEVER_RUNS().

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "platform/core/clock.h"
#include "platform/core/screen.h"
#include "platform/terminal/open_terminal.h"
#include "tests/support/forked_child.h"

struct TerminalOutput {
    bool ran = false;  // the screen opened, and the child ended by itself
    // What the screen wrote, cut where the drawing called `end_section`.
    std::vector<std::string> sections;
};

// The terminal TERM (and TERMINFO, when not null) name, `columns` x `rows`
// cells. `draw(screen, end_section)` runs in the child; after it, the child
// ends without leaving the full screen.
inline TerminalOutput run_terminal_on_pty(
    int columns, int rows, const char* term, const char* terminfo,
    const std::function<void(Screen&, const std::function<void()>&)>& draw) {
    TerminalOutput output;
    int controller = -1;
    int terminal = -1;
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    // The child marks the end of a section on `marks` and waits for the
    // parent to take its bytes before it writes more.
    int marks[2] = {-1, -1};
    int taken[2] = {-1, -1};
    if (openpty(&controller, &terminal, nullptr, nullptr, &size) != 0) return output;
    if (pipe2(marks, O_CLOEXEC) != 0 || pipe2(taken, O_CLOEXEC) != 0) return output;
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        close(controller);
        close(marks[0]);
        close(taken[1]);
        dup2(terminal, STDIN_FILENO);
        dup2(terminal, STDOUT_FILENO);
        close(terminal);
        setenv("TERM", term, 1);
        if (terminfo) setenv("TERMINFO", terminfo, 1);
        SystemClock clock;
        terminal::TerminalOpening opening = terminal::open_terminal(false, clock);
        auto* screen = std::get_if<std::unique_ptr<Screen>>(&opening);
        if (!screen) _exit(2);
        const auto end_section = [&] {
            const char mark = 0;
            char answer = 0;
            if (write(marks[1], &mark, 1) != 1 || read(taken[0], &answer, 1) != 1) _exit(3);
        };
        draw(**screen, end_section);
        end_section();
        _exit(0);
    }
    close(terminal);
    close(marks[1]);
    close(taken[0]);
    output.sections.emplace_back();
    // A pseudo-terminal passes bytes on a little later than they are
    // written: a mark ends a section once its bytes have stopped coming, and
    // the child waits meanwhile.
    constexpr int SETTLE_MS = 100;
    char buffer[1 << 16];
    bool marks_open = true;
    for (;;) {
        pollfd watched[2] = {{controller, POLLIN, 0}, {marks[0], POLLIN, 0}};
        if (poll(watched, marks_open ? 2 : 1, marks_open ? -1 : SETTLE_MS) <= 0) break;
        if (watched[0].revents & (POLLIN | POLLHUP)) {
            const ssize_t got = read(controller, buffer, sizeof buffer);
            if (got <= 0) break;
            output.sections.back().append(buffer, static_cast<std::size_t>(got));
            continue;
        }
        char mark = 0;
        if (read(marks[0], &mark, 1) != 1) {
            marks_open = false;
            continue;
        }
        for (;;) {
            pollfd more{controller, POLLIN, 0};
            if (poll(&more, 1, SETTLE_MS) <= 0) break;
            const ssize_t got = read(controller, buffer, sizeof buffer);
            if (got <= 0) break;
            output.sections.back().append(buffer, static_cast<std::size_t>(got));
        }
        output.sections.emplace_back();
        const char answer = 0;
        if (write(taken[1], &answer, 1) != 1) break;
    }
    close(marks[0]);
    close(taken[1]);
    close(controller);
    int status = 0;
    waitpid(child, &status, 0);
    output.ran = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    // The last mark is the end: what follows it is empty.
    if (!output.sections.empty() && output.sections.back().empty()) output.sections.pop_back();
    return output;
}
