// Turning a page into the window's pixels: the palette lookup that every
// new page pays on the CPU, and whole frames drawn by SDL's software renderer
// into memory, which is what a window costs per frame where there is no
// graphics processor: a playback frame (a page shown before, kept finished at
// the picture's size: one copy) and a page step of the drawing (a page a
// dot away from the one its slot holds, finished again around the dot, then
// the copy).

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/pixel_packing.h"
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
        pack_page(page, ByteOrder::argb_word, out);
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(PAGE_PIXELS * sizeof(std::uint32_t)));
}
BENCHMARK(BM_WindowPageToArgb);

// A software renderer drawing into a surface of the benchmark's size.
class SoftwareWindow {
  public:
    SoftwareWindow(int width, int height)
        : surface_(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888)) {
        if (surface_) renderer_ = SDL_CreateSoftwareRenderer(surface_);
        if (renderer_) picture_ = window::PictureRenderer::create(renderer_);
    }
    ~SoftwareWindow() {
        picture_.reset();
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (surface_) SDL_FreeSurface(surface_);
    }
    SoftwareWindow(const SoftwareWindow&) = delete;
    SoftwareWindow& operator=(const SoftwareWindow&) = delete;

    bool ready() const { return picture_ != nullptr; }
    void show(const Page& page) {
        picture_->set_page(page);
        picture_->draw();
        SDL_RenderPresent(renderer_);
        benchmark::DoNotOptimize(surface_->pixels);
    }

  private:
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<window::PictureRenderer> picture_;
};

// A playback frame: one of six pages, each shown before.
void BM_WindowSoftwarePlaybackFrame(benchmark::State& state) {
    SoftwareWindow window(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    if (!window.ready()) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    std::vector<Page> pages(6, playback_like_page());
    for (std::size_t n = 0; n < pages.size(); ++n) pages[n][n * 1000] = 9;
    std::size_t next = 0;
    for (auto _ : state) {
        window.show(pages[next]);
        next = (next + 1) % pages.size();
    }
}
BENCHMARK(BM_WindowSoftwarePlaybackFrame)
    ->Args({960, 720})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMillisecond);

// A page step of the drawing: a page never shown before, every time, a few
// dots away from the one kept six steps before.
void BM_WindowSoftwareDrawingStep(benchmark::State& state) {
    SoftwareWindow window(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    if (!window.ready()) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    Page page = playback_like_page();
    std::size_t dot = 0;
    for (auto _ : state) {
        page[dot] = static_cast<std::uint8_t>(page[dot] ^ 9);
        dot = (dot + 31) % PAGE_PIXELS;
        window.show(page);
    }
}
BENCHMARK(BM_WindowSoftwareDrawingStep)
    ->Args({960, 720})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMillisecond);

}  // namespace
