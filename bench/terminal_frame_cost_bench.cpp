// What a playback frame costs the program on a terminal, against the floor
// of writing the same bytes: the real terminal screen shows playback's pages
// one after another on a pseudo-terminal of its own, without pacing (as plots
// onto the visual page, shown at once), and a second child writes the bytes
// the screen wrote for them, one write a frame. Both count their own CPU time
// (user and system) around the frames alone. The difference is the
// program's own part: the braille cells, ncurses' update, the capture of its
// output. The counters are the figures; the iteration time means nothing
// here. bench/terminal_playback_cost.py measures the same in a tmux pane,
// paced, the whole process.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <ctime>
#include <string>
#include <vector>

#include "platform/core/write_all.h"
#include "tests/support/terminal_frame_floor.h"
#include "tests/support/terminal_on_pty.h"

namespace {

using terminal_floor::playback_page;
using terminal_floor::PLAYBACK_PAGES;

constexpr int FRAMES = 100 * PLAYBACK_PAGES;

double process_cpu_seconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// A pipe from the child back to the test, for the CPU time it counted.
class Report {
  public:
    Report() {
        if (pipe2(ends_, O_CLOEXEC) != 0) ends_[0] = ends_[1] = -1;
    }
    ~Report() {
        for (int end : ends_) {
            if (end >= 0) close(end);
        }
    }
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    void send(double seconds) const {
        [[maybe_unused]] const ssize_t sent = write(ends_[1], &seconds, sizeof seconds);
    }
    double received() {
        close(ends_[1]);
        ends_[1] = -1;
        double seconds = -1;
        if (read(ends_[0], &seconds, sizeof seconds) != sizeof seconds) return -1;
        return seconds;
    }

  private:
    int ends_[2] = {-1, -1};
};

struct Costs {
    double cpu_per_frame = -1;  // seconds
    double floor_per_frame = -1;
    double bytes_per_frame = 0;
};

Costs frame_costs(int columns, int rows, const char* term) {
    Costs costs;
    // The program: a round of the pages first, then the measured frames.
    Report program;
    const TerminalOutput shown =
        run_terminal_on_pty(columns, rows, term, nullptr, [&](Screen& screen, const auto& end) {
            for (int frame = 0; frame <= PLAYBACK_PAGES; ++frame) {
                screen.refresh_pixels(playback_page(frame));
            }
            end();
            const double start = process_cpu_seconds();
            for (int frame = 1; frame <= FRAMES; ++frame) {
                screen.refresh_pixels(playback_page(PLAYBACK_PAGES + frame));
                // Each frame its own section, for the floor to write alike.
                if (frame <= PLAYBACK_PAGES) end();
            }
            program.send(process_cpu_seconds() - start);
        });
    const double program_seconds = program.received();
    if (!shown.ran || program_seconds < 0 || shown.sections.size() < PLAYBACK_PAGES + 2) {
        return costs;
    }
    costs.cpu_per_frame = program_seconds / FRAMES;
    // The sections of the first measured round; the rest of the frames
    // repeat them.
    const std::vector<std::string> frames(shown.sections.begin() + 1,
                                          shown.sections.begin() + 1 + PLAYBACK_PAGES);
    for (const std::string& frame : frames) {
        costs.bytes_per_frame += static_cast<double>(frame.size());
    }
    costs.bytes_per_frame /= PLAYBACK_PAGES;

    // The floor: the same bytes, a write a frame, on a terminal alike.
    Report floor;
    const TerminalOutput written =
        run_terminal_on_pty(columns, rows, term, nullptr, [&](Screen&, const auto&) {
            const double start = process_cpu_seconds();
            for (int frame = 0; frame < FRAMES; ++frame) {
                write_all(STDOUT_FILENO, frames[static_cast<std::size_t>(frame % PLAYBACK_PAGES)]);
            }
            floor.send(process_cpu_seconds() - start);
        });
    const double floor_seconds = floor.received();
    if (written.ran && floor_seconds > 0) costs.floor_per_frame = floor_seconds / FRAMES;
    return costs;
}

void BM_TerminalFrameCost(benchmark::State& state, const char* term) {
    const int columns = static_cast<int>(state.range(0));
    const int rows = static_cast<int>(state.range(1));
    Costs costs;
    for (auto _ : state) costs = frame_costs(columns, rows, term);
    if (costs.cpu_per_frame < 0 || costs.floor_per_frame < 0) {
        state.SkipWithError("the terminal screen did not run on the pseudo-terminal");
        return;
    }
    state.counters["cpu_us_per_frame"] = costs.cpu_per_frame * 1e6;
    state.counters["floor_cpu_us_per_frame"] = costs.floor_per_frame * 1e6;
    state.counters["own_us_per_frame"] = (costs.cpu_per_frame - costs.floor_per_frame) * 1e6;
    state.counters["over_floor"] = costs.cpu_per_frame / costs.floor_per_frame;
    state.counters["bytes_per_frame"] = costs.bytes_per_frame;
}

BENCHMARK_CAPTURE(BM_TerminalFrameCost, tmux, "tmux-256color")
    ->ArgNames({"columns", "rows"})
    ->Args({200, 60})
    ->Args({80, 24})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TerminalFrameCost, xterm, "xterm-256color")
    ->ArgNames({"columns", "rows"})
    ->Args({200, 60})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
