// Turning a page into the window's pixels: the palette lookup that every
// page change pays on the CPU, and a whole frame (lookup, upload, both
// scaling stages) drawn by SDL's software renderer into memory, which is
// what a window costs per frame where there is no graphics processor.

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/window/ega_palette.h"
#include "platform/window/picture_renderer.h"

namespace {

// A page like a frame of playback: mostly black, a few hundred dots.
Page playback_like_page() {
    Page page{};
    for (std::size_t i = 0; i < PAGE_PIXELS; i += 97) page[i] = 9;
    return page;
}

void BM_WindowPageToArgb(benchmark::State& state) {
    const Page page = playback_like_page();
    std::vector<std::uint32_t> pixels(PAGE_PIXELS);
    const std::span<std::uint32_t, PAGE_PIXELS> out(pixels.data(), PAGE_PIXELS);
    for (auto _ : state) {
        window::page_to_argb(page, out);
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(PAGE_PIXELS * sizeof(std::uint32_t)));
}
BENCHMARK(BM_WindowPageToArgb);

void BM_WindowSoftwareFrame(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    auto picture = renderer ? window::PictureRenderer::create(renderer) : nullptr;
    if (!picture) {
        state.SkipWithError(SDL_GetError());
    } else {
        // Two pages in turn, as playback changes the page every frame.
        const Page pages[2] = {playback_like_page(), Page{}};
        std::size_t next = 0;
        for (auto _ : state) {
            picture->set_page(pages[next]);
            next ^= 1;
            picture->draw();
            SDL_RenderPresent(renderer);
            benchmark::DoNotOptimize(surface->pixels);
        }
    }
    picture.reset();
    if (renderer) SDL_DestroyRenderer(renderer);
    if (surface) SDL_FreeSurface(surface);
}
BENCHMARK(BM_WindowSoftwareFrame)
    ->Args({960, 720})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMillisecond);

}  // namespace
