// What Print Screen holds the window for: asking the desktop for the
// pictures folder (its own program, run and waited for), and the page made a
// picture file and saved as a new file beside its name, then named. A
// finished page of the drawing, in a scratch folder on the machine's /tmp.

#include <benchmark/benchmark.h>

#include <ctime>
#include <filesystem>

#include "platform/window/pictures_folder.h"
#include "platform/window/screenshot.h"
#include "tests/support/scratch_folder.h"

namespace {

// Four bands of dots, as the finished drawing holds them.
Page drawing_like_page() {
    Page page{};
    for (int row = 20; row < 180; row += 2) {
        for (int column = 10 + row % 7; column < 310; column += 5) {
            page[static_cast<std::size_t>(row * SCREEN_WIDTH + column)] = 9;
        }
    }
    return page;
}

void BM_ScreenshotPicturesFolder(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(window::pictures_folder());
}
BENCHMARK(BM_ScreenshotPicturesFolder)->Unit(benchmark::kMillisecond);

void BM_ScreenshotFile(benchmark::State& state) {
    const Page page = drawing_like_page();
    std::size_t bytes = 0;
    for (auto _ : state) bytes = window::screenshot_file(page).size();
    state.counters["file_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ScreenshotFile)->Unit(benchmark::kMillisecond);

void BM_ScreenshotSaved(benchmark::State& state) {
    const Page page = drawing_like_page();
    const ScratchFolder folder;
    const std::time_t now = std::time(nullptr);
    std::tm moment{};
    localtime_r(&now, &moment);
    for (auto _ : state) {
        const window::SavedScreenshot saved = window::save_screenshot(page, moment, folder.path());
        if (saved.file.empty()) state.SkipWithError(saved.failure.c_str());
        state.PauseTiming();
        std::filesystem::remove(saved.file);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ScreenshotSaved)->Unit(benchmark::kMillisecond);

}  // namespace
