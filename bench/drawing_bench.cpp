// The drawing and the playback on the in-memory display, with nothing
// presented and no idle time, held against the bare page copies they cannot
// do without.

#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "animation/constants.h"
#include "animation/spindle_animation.h"
#include "platform/memory/memory_host.h"
#include "platform/program_ended.h"

namespace {

// The drawing's page steps: one per cross-section of the four spindles.
constexpr long DRAWING_PAGE_STEPS = 570 + 570 + 570 + 762;
// Dots per cross-section: four rails on each of two sides.
constexpr long PLOTS_PER_STEP = 2 * 4;

struct DrawingDone {};

// The in-memory host with its event log off, stopped where playback begins.
// Every page step of the drawing selects a page and then copies it; the first
// copy with no page selected since the copy before it is playback's, and ends
// the run there, so that exactly the drawing is timed. The poll limit keeps a
// drawing that polls too often from running on.
class DrawingOnlyHost final : public MemoryHost {
  public:
    DrawingOnlyHost() {
        set_recording(false);
        stop_after_polls(DRAWING_PAGE_STEPS);
    }

    void select_screen(int mode, int active_page, int visual_page) override {
        selected_since_copy_ = true;
        MemoryHost::select_screen(mode, active_page, visual_page);
    }
    void copy_page(int source, int destination) override {
        if (!selected_since_copy_) throw DrawingDone{};
        selected_since_copy_ = false;
        ++page_steps_;
        MemoryHost::copy_page(source, destination);
    }

    long page_steps() const { return page_steps_; }

  private:
    bool selected_since_copy_ = false;
    long page_steps_ = 0;
};

// Runs the start-up script until playback begins and tells whether that was
// the whole drawing: every page step, poll and plot of the four spindles.
template <class CountingPlatform>
bool runs_whole_drawing(CountingPlatform& platform) {
    SpindleAnimation animation(platform);
    bool reached_playback = false;
    try {
        animation.run_program();
    } catch (const DrawingDone&) {
        reached_playback = true;
    } catch (const RunStopped&) {
    } catch (const ProgramEnded&) {
    }
    return reached_playback && platform.page_steps() == DRAWING_PAGE_STEPS &&
           platform.polls() == DRAWING_PAGE_STEPS &&
           platform.plots() == DRAWING_PAGE_STEPS * PLOTS_PER_STEP;
}

void BM_FullDrawing(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        // About half a megabyte of pages: on the heap, made outside the timing.
        auto host = std::make_unique<DrawingOnlyHost>();
        state.ResumeTiming();

        const bool whole_drawing = runs_whole_drawing(*host);
        benchmark::DoNotOptimize(host->display().page(0).data());

        state.PauseTiming();
        host.reset();
        state.ResumeTiming();
        if (!whole_drawing) {
            state.SkipWithError("the run was not the whole drawing of 2472 page steps");
            break;
        }
    }
    state.counters["page_steps"] = static_cast<double>(DRAWING_PAGE_STEPS);
}
BENCHMARK(BM_FullDrawing)->Unit(benchmark::kMillisecond);

// A platform that does nothing but count and stop where playback begins, as
// DrawingOnlyHost does: what is left is the logic's own arithmetic, which no
// change to the display can take away.
class NullPlatform final : public Platform {
  public:
    void select_screen(int, int, int) override { selected_since_copy_ = true; }
    void clear_screen() override {}
    void set_window(float, float, float, float) override {}
    void plot(float x, float y, int) override {
        benchmark::DoNotOptimize(x);
        benchmark::DoNotOptimize(y);
        ++plots_;
    }
    void copy_page(int, int) override {
        if (!selected_since_copy_) throw DrawingDone{};
        selected_since_copy_ = false;
        ++page_steps_;
    }
    KeyString poll_key() override {
        if (++polls_ > DRAWING_PAGE_STEPS) throw RunStopped{};
        return {};
    }
    [[noreturn]] void terminate() override { throw ProgramEnded{0}; }
    void idle_step() override {}

    long page_steps() const { return page_steps_; }
    long polls() const { return polls_; }
    long plots() const { return plots_; }

  private:
    bool selected_since_copy_ = false;
    long page_steps_ = 0;
    long polls_ = 0;
    long plots_ = 0;
};

void BM_DrawingLogicAlone(benchmark::State& state) {
    for (auto _ : state) {
        NullPlatform platform;
        if (!runs_whole_drawing(platform)) {
            state.SkipWithError("the run was not the whole drawing of 2472 page steps");
            break;
        }
    }
}
BENCHMARK(BM_DrawingLogicAlone)->Unit(benchmark::kMillisecond);

void BM_PageCopyFloor(benchmark::State& state) {
    // Source and destination on the heap, like the display's pages.
    auto pages = std::make_unique<std::array<Page, 2>>();
    Page& source = (*pages)[0];
    Page& destination = (*pages)[1];
    for (std::size_t i = 0; i < source.size(); ++i) {
        source[i] = static_cast<std::uint8_t>(i % 16);
    }
    for (auto _ : state) {
        for (long step = 0; step < DRAWING_PAGE_STEPS; ++step) {
            // The source may have changed and the copy must land: no copy can
            // be merged with another or dropped.
            benchmark::DoNotOptimize(source.data());
            destination = source;
            benchmark::ClobberMemory();
        }
    }
    state.counters["page_steps"] = static_cast<double>(DRAWING_PAGE_STEPS);
}
BENCHMARK(BM_PageCopyFloor)->Unit(benchmark::kMillisecond);

struct FramesDone {};

// The in-memory host with its event log off, handing playback's frames to the
// benchmark loop: every frame ends on its second poll, which asks the loop
// whether to go on. Idle steps do nothing but are counted.
class FrameTimingHost final : public MemoryHost {
  public:
    explicit FrameTimingHost(benchmark::State& state) : state_(state) { set_recording(false); }

    KeyString poll_key() override {
        const KeyString key = MemoryHost::poll_key();
        if (polls() % 2 == 0 && !state_.KeepRunning()) throw FramesDone{};
        return key;
    }
    void copy_page(int source, int destination) override {
        ++copies_;
        MemoryHost::copy_page(source, destination);
    }
    void idle_step() override {
        ++idle_steps_;
        MemoryHost::idle_step();
    }

    long copies() const { return copies_; }
    long idle_steps() const { return idle_steps_; }

  private:
    benchmark::State& state_;
    long copies_ = 0;
    long idle_steps_ = 0;
};

void BM_PlaybackFrame(benchmark::State& state) {
    auto host = std::make_unique<FrameTimingHost>(state);
    SpindleAnimation animation(*host);
    // As the start-up leaves them: graphics mode, the first delay.
    host->select_screen(Platform::GRAPHICS_MODE, 1, 0);
    animation.state.delay_units = INITIAL_DELAY;

    bool frames_done = false;
    if (state.KeepRunning()) {
        try {
            animation.run_playback();
        } catch (const FramesDone&) {
            frames_done = true;
        } catch (const RunStopped&) {
        } catch (const ProgramEnded&) {
        }
    }
    const auto frames = static_cast<long>(state.iterations());
    const long idle_per_frame = static_cast<long>(INITIAL_DELAY);
    if (!frames_done || host->copies() != frames || host->idle_steps() != frames * idle_per_frame) {
        state.SkipWithError("playback did not run one copy and 23 idle steps per frame");
    }
}
BENCHMARK(BM_PlaybackFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
