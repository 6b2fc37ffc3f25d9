// The recorder: the whole drawing and one cycle of playback written as an
// animated PNG file, at each size, and the loop alone; the file's size in
// bytes beside the time it takes to run and write it.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "tests/recorder/recorded_run.h"
#include "tests/support/drawing_facts.h"
#include "tests/support/scratch_folder.h"

namespace {

// The drawing's page steps, one refresh each, and the six pages of a cycle.
constexpr long DRAWING_AND_A_CYCLE = DRAWING_PAGE_STEPS + 6;

// Runs the program with no keys into a file, as `spindles --record` does,
// and gives the file's size.
std::uintmax_t record(const recorder::RecordingChoice& choice, const std::string& path) {
    if (record(KeyScript{}, choice, path).status != 0) return 0;
    return std::filesystem::file_size(path);
}

void run(benchmark::State& state, const recorder::RecordingChoice& choice) {
    ScratchFolder folder;
    const std::string path = folder.string() + "/run.png";
    std::uintmax_t bytes = 0;
    for (auto _ : state) bytes = record(choice, path);
    if (bytes == 0) state.SkipWithError("the recording failed");
    state.counters["file_bytes"] = static_cast<double>(bytes);
}

void BM_RecordDrawingAndACycle(benchmark::State& state) {
    recorder::RecordingChoice choice;
    choice.length = DRAWING_AND_A_CYCLE;
    choice.scale = state.range(0) == 0 ? recorder::FOUR_BY_THREE : recorder::PAGE_AS_IT_IS;
    state.SetLabel(state.range(0) == 0 ? "1600x1200" : "320x200");
    run(state, choice);
}
BENCHMARK(BM_RecordDrawingAndACycle)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The loop as the README shows it: the drawing is run, not written.
void BM_RecordTheLoop(benchmark::State& state) {
    recorder::RecordingChoice choice;
    choice.length = DRAWING_PAGE_STEPS + 4 * 6;
    choice.loop = true;
    run(state, choice);
}
BENCHMARK(BM_RecordTheLoop)->Unit(benchmark::kMillisecond);

}  // namespace
