#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "animation/constants.h"
#include "animation/spindle_animation.h"
#include "app/command_line.h"
#include "app/screen_choice.h"
#include "app/self_test/self_test.h"
#include "app/version.h"
#include "app/window_icon.h"
#include "platform/console/console_text_screen.h"
#include "platform/console/standard_streams.h"
#include "platform/core/ending_signals.h"
#include "platform/core/host.h"
#include "platform/core/run_to_exit.h"
#include "platform/core/virtual_clock.h"

namespace {

// Status 1, and a line on standard error saying so, when the text could not
// be written (a full disk, a closed pipe, an output closed from the start,
// whose text went to /dev/null): --help or --version must not report
// success without their output, as GNU programs do not.
int print(std::FILE* stream, bool stream_was_closed, const std::string& text, int status) {
    errno = 0;
    const bool written = std::fputs(text.c_str(), stream) >= 0;
    const bool flushed = std::fflush(stream) == 0;
    if (stream_was_closed) errno = EBADF;
    if (written && flushed && !stream_was_closed) return status;
    if (stream != stderr) {
        std::fprintf(stderr, "%s: write error: %s\n", PROGRAM_NAME,
                     errno != 0 ? std::strerror(errno) : "the text was cut short");
    }
    return 1;
}

// The window's and the terminal's waits end at each event, so a count-down
// need not be slept in short pieces for its events to be handled at once:
// the start speed's 23 steps are one sleep a frame, at the poll after them,
// rather than five, each of which would wake the program and pump its events.
constexpr auto EVENT_WAKING_IDLE_BATCH = std::chrono::milliseconds(8);

}  // namespace

// Reads no settings; the command line only narrows where the picture goes,
// or describes the program. It is parsed before anything touches the
// terminal or the display.
int main(int argc, char** argv) {
    const console::MissingStreams missing = console::open_missing_standard_streams();
    const CommandLine command_line =
        parse_command_line(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
    switch (command_line.action) {
        case CommandLine::Action::help:
            return print(stdout, missing.output, usage_text(), 0);
        case CommandLine::Action::version:
            return print(stdout, missing.output, version_text(), 0);
        case CommandLine::Action::self_test: {
            const self_test::Verdict verdict = self_test::judge(self_test::run_in_memory());
            if (verdict.passed) {
                return print(
                    stdout, missing.output,
                    std::string(PROGRAM_NAME) + ": self-test passed: " + verdict.line + "\n", 0);
            }
            print(stderr, missing.error,
                  std::string(PROGRAM_NAME) + ": self-test failed: " + verdict.line + "\n", 1);
            return 1;
        }
        case CommandLine::Action::refuse:
            print(stderr, missing.error, refusal_text(command_line.error), BAD_COMMAND_LINE_STATUS);
            return BAD_COMMAND_LINE_STATUS;
        case CommandLine::Action::run:
            break;
    }

    const bool keys_from_terminal = isatty(STDIN_FILENO) == 1;
    const std::unique_ptr<KeySource> keys =
        open_key_source(command_line, back_ends(), keys_from_terminal);
    ScreenRequest request;
    request.value = command_line.value;
    request.options = command_line.options;
    request.window.fullscreen = command_line.fullscreen;
    request.window.icon = window_icon();
    request.keys_from_terminal = keys_from_terminal;
    SystemClock system_clock;
    VirtualClock virtual_refresh;
    const bool is_display =
        command_line.back_end == nullptr || !command_line.back_end->on_a_virtual_refresh;
    Clock& clock = is_display ? static_cast<Clock&>(system_clock) : virtual_refresh;
    console::ConsoleTextScreen text_screen;
    // The host holds the display's eight pages, half a megabyte: on the
    // heap, so that the program runs under a small stack limit.
    const auto host = std::make_unique<Host>(
        [&command_line, request, &clock] {
            return open_chosen_screen(command_line, request, back_ends(), clock);
        },
        *keys, clock, text_screen, EVENT_WAKING_IDLE_BATCH);
    const auto animation =
        std::make_unique<SpindleAnimation>(*host, command_line.start_delay.value_or(INITIAL_DELAY));
    const ProgramEnded end =
        finish_to_exit(*host, text_screen,
                       run_to_exit(*host, text_screen, [&animation] { animation->run_program(); }));
    // The screen puts back what it changed (the terminal's full screen and
    // line settings) before a signal ends the process as it would have.
    host->close_screen();
    if (end.signal_number != 0) ending_signals::end_by(end.signal_number);
    return end.status;
}
