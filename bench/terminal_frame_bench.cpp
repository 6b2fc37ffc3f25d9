// Turning one whole frame of the finished drawing into braille cells, as the
// terminal does for every page step: it must fit well inside a 60 Hz frame
// (goal: under 1 ms) at every terminal size people use.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/terminal/braille_encoder.h"
#include "tests/support/program_run.h"

namespace {

using terminal::BrailleCell;
using terminal::BrailleEncoder;

// A page as playback shows it: one of the six frames of the whole drawing.
const Page& drawn_frame() {
    static const auto frame = [] {
        auto run = std::make_unique<ProgramRun>();
        run->memory.set_recording(false);
        run->keys().stop_after_polls(DRAWING_POLLS);
        run->run_program();
        return std::make_unique<Page>(run->display().page(3));
    }();
    return *frame;
}

// The worst a page can be: every pixel lit, in stripes of all fifteen
// colours, so that every cell must count its colours.
const Page& every_pixel_lit() {
    static const auto page = [] {
        auto result = std::make_unique<Page>();
        for (std::size_t i = 0; i < result->size(); ++i) {
            (*result)[i] =
                static_cast<std::uint8_t>(1 + (i % SCREEN_WIDTH + i / SCREEN_WIDTH) % 15);
        }
        return result;
    }();
    return *page;
}

void encode_frames(benchmark::State& state, const Page& page) {
    const BrailleEncoder encoder(static_cast<int>(state.range(0)),
                                 static_cast<int>(state.range(1)));
    std::vector<BrailleCell> cells;
    for (auto _ : state) {
        encoder.encode(page, cells);
        benchmark::DoNotOptimize(cells.data());
        benchmark::ClobberMemory();
    }
    long lit = 0;
    for (const BrailleCell& cell : cells) lit += cell.dots != 0;
    state.counters["lit_cells"] = static_cast<double>(lit);
}

void BM_TerminalFrameEncode(benchmark::State& state) {
    encode_frames(state, drawn_frame());
}
void BM_TerminalFrameEncodeEveryPixelLit(benchmark::State& state) {
    encode_frames(state, every_pixel_lit());
}
// A classic terminal, a half screen, a full HD screen, a 4K screen.
BENCHMARK(BM_TerminalFrameEncode)
    ->ArgNames({"columns", "rows"})
    ->Args({80, 24})
    ->Args({120, 40})
    ->Args({240, 67})
    ->Args({480, 135})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TerminalFrameEncodeEveryPixelLit)
    ->ArgNames({"columns", "rows"})
    ->Args({80, 24})
    ->Args({240, 67})
    ->Args({480, 135})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
