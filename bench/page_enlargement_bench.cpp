// The core's enlargement of a page to the size a screen shows it at: what a
// screen pays once for each page it keeps finished (a whole page), and for a
// page step of the drawing, where a page comes back with one cross-section's
// dots more (the part that changed, found and finished again).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "platform/core/page_enlargement.h"

namespace {

// A page like a frame of playback: mostly black, a few hundred dots.
Page playback_like_page() {
    Page page{};
    for (std::size_t i = 0; i < PAGE_PIXELS; i += 97) page[i] = 9;
    return page;
}

// The benchmark's viewport (1280x960) and a 2560x1440 screen's picture.
void picture_sizes(benchmark::internal::Benchmark* benchmark) {
    benchmark->Args({1280, 960})->Args({1920, 1440});
}

void BM_EnlargeWholePage(benchmark::State& state) {
    const PageEnlargement enlargement(static_cast<int>(state.range(0)),
                                      static_cast<int>(state.range(1)));
    const Page page = playback_like_page();
    std::vector<std::uint32_t> pixels(enlargement.pixel_count());
    for (auto _ : state) {
        enlargement.enlarge(page, ByteOrder::rgba_bytes, pixels);
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(enlargement.pixel_count()));
}
BENCHMARK(BM_EnlargeWholePage)->Apply(picture_sizes);

void BM_EnlargeChangedCrossSection(benchmark::State& state) {
    const PageEnlargement enlargement(static_cast<int>(state.range(0)),
                                      static_cast<int>(state.range(1)));
    const Page before = playback_like_page();
    Page after = before;
    // Seven dots across an axis.
    for (std::size_t i = 0; i < 7; ++i) after[(100 + 3 * i) * SCREEN_WIDTH + 150 + 2 * i] = 9;
    std::vector<std::uint32_t> pixels(enlargement.pixel_count());
    enlargement.enlarge(before, ByteOrder::rgba_bytes, pixels);
    for (auto _ : state) {
        const PixelRect part = enlargement.reach(changed_part(before, after));
        enlargement.enlarge_part(after, part, ByteOrder::rgba_bytes, pixels);
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_EnlargeChangedCrossSection)->Apply(picture_sizes);

}  // namespace
