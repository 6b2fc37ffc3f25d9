// The drawing and the playback on the in-memory display, with nothing
// presented and no idle time, held against the bare page copies they cannot
// do without.

#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "animation/constants.h"
#include "animation/spindle_animation.h"
#include "platform/core/program_ended.h"
#include "platform/memory/memory_run.h"
#include "tests/support/drawing_facts.h"

namespace {

struct DrawingDone {};

// Hands every call on to `inner`, and ends the run where playback begins.
// Every page step of the drawing selects a page and then copies it; the first
// copy with no page selected since the copy before it is playback's, and ends
// the run there, so that exactly the drawing is timed.
class UntilPlayback final : public Platform {
  public:
    explicit UntilPlayback(Platform& inner) : inner_(inner) {}

    void select_screen(int mode, int active_page, int visual_page) override {
        selected_since_copy_ = true;
        inner_.select_screen(mode, active_page, visual_page);
    }
    void clear_screen() override { inner_.clear_screen(); }
    void set_window(float x1, float y1, float x2, float y2) override {
        inner_.set_window(x1, y1, x2, y2);
    }
    void plot(float x, float y, int colour) override {
        ++plots_;
        inner_.plot(x, y, colour);
    }
    void copy_page(int source, int destination) override {
        if (!selected_since_copy_) throw DrawingDone{};
        selected_since_copy_ = false;
        ++page_steps_;
        inner_.copy_page(source, destination);
    }
    KeyString poll_key() override {
        ++polls_;
        return inner_.poll_key();
    }
    [[noreturn]] void terminate() override {
        inner_.terminate();
        std::abort();  // not reached: terminate does not return
    }
    void idle_step() override { inner_.idle_step(); }

    long page_steps() const { return page_steps_; }
    long polls() const { return polls_; }
    long plots() const { return plots_; }

  private:
    Platform& inner_;
    bool selected_since_copy_ = false;
    long page_steps_ = 0;
    long polls_ = 0;
    long plots_ = 0;
};

// Runs the start-up script until playback begins and tells whether that was
// the whole drawing: every page step, poll and plot of the four spindles.
bool runs_whole_drawing(Platform& platform) {
    UntilPlayback counted(platform);
    SpindleAnimation animation(counted);
    bool reached_playback = false;
    try {
        animation.run_program();
    } catch (const DrawingDone&) {
        reached_playback = true;
    } catch (const memory::RunStopped&) {
    } catch (const ProgramEnded&) {
    }
    return reached_playback && counted.page_steps() == DRAWING_PAGE_STEPS &&
           counted.polls() == DRAWING_POLLS &&
           counted.plots() == DRAWING_PAGE_STEPS * PLOTS_PER_CROSS_SECTION;
}

// The in-memory back end with its log off; the poll limit keeps a drawing
// that polls too often from running on.
std::unique_ptr<memory::MemoryRun> quiet_memory_run() {
    auto run = std::make_unique<memory::MemoryRun>();
    run->set_recording(false);
    run->keys().stop_after_polls(DRAWING_POLLS);
    return run;
}

// The time of one page step: the run's time over its page steps.
benchmark::Counter per_page_step() {
    return benchmark::Counter(
        static_cast<double>(DRAWING_PAGE_STEPS),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_FullDrawing(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        // About half a megabyte of pages: on the heap, made outside the timing.
        auto run = quiet_memory_run();
        state.ResumeTiming();

        const bool whole_drawing = runs_whole_drawing(run->platform());
        benchmark::DoNotOptimize(run->display().page(0).data());

        state.PauseTiming();
        run.reset();
        state.ResumeTiming();
        if (!whole_drawing) {
            state.SkipWithError("the run was not the whole drawing of 2472 page steps");
            break;
        }
    }
    state.counters["page_steps"] = static_cast<double>(DRAWING_PAGE_STEPS);
    state.counters["per_page_step"] = per_page_step();
}
BENCHMARK(BM_FullDrawing)->Unit(benchmark::kMillisecond);

// A platform that does nothing: what is left is the logic's own arithmetic,
// which no change to the display can take away.
class NullPlatform final : public Platform {
  public:
    void select_screen(int, int, int) override {}
    void clear_screen() override {}
    void set_window(float, float, float, float) override {}
    void plot(float x, float y, int) override {
        benchmark::DoNotOptimize(x);
        benchmark::DoNotOptimize(y);
    }
    void copy_page(int, int) override {}
    KeyString poll_key() override {
        if (++polls_ > DRAWING_POLLS) throw memory::RunStopped{};
        return {};
    }
    [[noreturn]] void terminate() override { throw ProgramEnded{0}; }
    void idle_step() override {}

  private:
    long polls_ = 0;
};

void BM_DrawingLogicAlone(benchmark::State& state) {
    for (auto _ : state) {
        NullPlatform platform;
        if (!runs_whole_drawing(platform)) {
            state.SkipWithError("the run was not the whole drawing of 2472 page steps");
            break;
        }
    }
    state.counters["per_page_step"] = per_page_step();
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

// Hands every call on to `inner` and playback's frames to the benchmark loop:
// every frame ends on its second poll, which asks the loop whether to go on.
class FrameTiming final : public Platform {
  public:
    FrameTiming(Platform& inner, benchmark::State& state) : inner_(inner), state_(state) {}

    void select_screen(int mode, int active_page, int visual_page) override {
        inner_.select_screen(mode, active_page, visual_page);
    }
    void clear_screen() override { inner_.clear_screen(); }
    void set_window(float x1, float y1, float x2, float y2) override {
        inner_.set_window(x1, y1, x2, y2);
    }
    void plot(float x, float y, int colour) override { inner_.plot(x, y, colour); }
    void copy_page(int source, int destination) override {
        ++copies_;
        inner_.copy_page(source, destination);
    }
    KeyString poll_key() override {
        const KeyString key = inner_.poll_key();
        if (++polls_ % 2 == 0 && !state_.KeepRunning()) throw FramesDone{};
        return key;
    }
    [[noreturn]] void terminate() override {
        inner_.terminate();
        std::abort();  // not reached: terminate does not return
    }
    void idle_step() override {
        ++idle_steps_;
        inner_.idle_step();
    }

    long copies() const { return copies_; }
    long idle_steps() const { return idle_steps_; }

  private:
    Platform& inner_;
    benchmark::State& state_;
    long polls_ = 0;
    long copies_ = 0;
    long idle_steps_ = 0;
};

void BM_PlaybackFrame(benchmark::State& state) {
    auto run = std::make_unique<memory::MemoryRun>();
    run->set_recording(false);
    FrameTiming host(run->platform(), state);
    SpindleAnimation animation(host);
    // As the start-up leaves them: graphics mode, the first delay.
    host.select_screen(Platform::GRAPHICS_MODE, 1, 0);
    animation.state.delay_units = INITIAL_DELAY;

    bool frames_done = false;
    if (state.KeepRunning()) {
        try {
            animation.run_playback();
        } catch (const FramesDone&) {
            frames_done = true;
        } catch (const memory::RunStopped&) {
        } catch (const ProgramEnded&) {
        }
    }
    const auto frames = static_cast<long>(state.iterations());
    const long idle_per_frame = static_cast<long>(INITIAL_DELAY);
    if (!frames_done || host.copies() != frames || host.idle_steps() != frames * idle_per_frame) {
        state.SkipWithError("playback did not run one copy and 23 idle steps per frame");
    }
}
BENCHMARK(BM_PlaybackFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
