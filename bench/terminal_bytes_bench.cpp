// What playback costs a terminal link: the bytes the terminal screen writes
// for one frame, against the floor of what must change (the cells that differ
// between two consecutive pages, each written once after the shortest cursor
// move: tests/support/terminal_frame_floor.h). Goal: at most 1.3 times the
// floor. The real terminal screen draws the six playback pages in turn on a
// pseudo-terminal of its own. The counters are the figures; the time is that
// of the whole run, paced at 60 frames a second, and means nothing here.

#include <benchmark/benchmark.h>

#include <string>

#include "tests/support/terminal_frame_floor.h"
#include "tests/support/terminal_on_pty.h"

namespace {

using terminal_floor::playback_page;
using terminal_floor::PLAYBACK_PAGES;

constexpr int FRAMES = 20 * PLAYBACK_PAGES;

// The mean bytes of a playback frame, or a negative value when it failed.
double bytes_per_frame(int columns, int rows, const char* term) {
    const TerminalOutput output =
        run_terminal_on_pty(columns, rows, term, nullptr, [](Screen& screen, const auto& end) {
            // The first page is all new: playback begins after it.
            screen.present_page(playback_page(0));
            end();
            for (int frame = 1; frame <= FRAMES; ++frame) {
                screen.present_page(playback_page(frame));
            }
        });
    if (!output.ran || output.sections.size() != 2) return -1;
    return static_cast<double>(output.sections[1].size()) / FRAMES;
}

void BM_TerminalPlaybackBytes(benchmark::State& state, const char* term) {
    const int columns = static_cast<int>(state.range(0));
    const int rows = static_cast<int>(state.range(1));
    double written = 0;
    for (auto _ : state) written = bytes_per_frame(columns, rows, term);
    if (written < 0) {
        state.SkipWithError("the terminal screen did not run on the pseudo-terminal");
        return;
    }
    const double floor = terminal_floor::playback_floor(columns, rows);
    state.counters["bytes_per_frame"] = written;
    state.counters["floor_bytes_per_frame"] = floor;
    state.counters["over_floor"] = written / floor;
    state.counters["bytes_per_second_60Hz"] = written * 60;
}

// A classic terminal, and the size playback was measured at.
BENCHMARK_CAPTURE(BM_TerminalPlaybackBytes, xterm, "xterm-256color")
    ->ArgNames({"columns", "rows"})
    ->Args({200, 60})
    ->Args({80, 24})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TerminalPlaybackBytes, tmux, "tmux-256color")
    ->ArgNames({"columns", "rows"})
    ->Args({200, 60})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
