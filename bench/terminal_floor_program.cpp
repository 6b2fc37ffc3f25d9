// The least program that shows what playback shows on a terminal: the very
// bytes the terminal screen writes for playback's frames at this terminal's
// size and type, worked out once at the start (the terminal screen itself
// draws the six pages on a pseudo-terminal of its own), then written to
// standard output one write a frame, on a 60 Hz beat. Playback's cost is
// held against this one (bench/terminal_playback_cost.py). It takes the
// seconds to run as its only argument (10 when none).

#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/write_all.h"
#include "tests/support/terminal_frame_floor.h"
#include "tests/support/terminal_on_pty.h"

namespace {

using terminal_floor::playback_page;
using terminal_floor::PLAYBACK_PAGES;

// Two rounds of the pages: the second is playback as it goes on, each frame
// drawn over the one before it.
constexpr int RECORDED_FRAMES = 2 * PLAYBACK_PAGES;

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) {
        size.ws_col = 80;
        size.ws_row = 24;
    }
    const char* term = std::getenv("TERM");
    const TerminalOutput recorded =
        run_terminal_on_pty(size.ws_col, size.ws_row, term ? term : "xterm-256color", nullptr,
                            [](Screen& screen, const auto& end) {
                                for (int frame = 0; frame <= RECORDED_FRAMES; ++frame) {
                                    screen.present_page(playback_page(frame));
                                    end();
                                }
                            });
    if (!recorded.ran || recorded.sections.size() < RECORDED_FRAMES + 1) return 1;
    // The full screen and the frames up to the steady round, once; then the
    // steady round for ever.
    for (int frame = 0; frame <= PLAYBACK_PAGES; ++frame) {
        write_all(STDOUT_FILENO, recorded.sections[static_cast<std::size_t>(frame)]);
    }
    const std::vector<std::string> steady(recorded.sections.begin() + PLAYBACK_PAGES + 1,
                                          recorded.sections.begin() + RECORDED_FRAMES + 1);
    const auto period = std::chrono::microseconds(16667);
    const auto start = std::chrono::steady_clock::now();
    auto next = start;
    for (std::size_t frame = 0;; ++frame) {
        next += period;
        std::this_thread::sleep_until(next);
        if (next - start >= std::chrono::duration<double>(seconds)) break;
        if (!write_all(STDOUT_FILENO, steady[frame % steady.size()])) return 1;
    }
    return 0;
}
