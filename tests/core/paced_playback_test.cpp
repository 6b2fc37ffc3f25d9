// Playback over the real host and presenter on a device shown on the beat of
// the virtual clock, as the window without vsync and the terminal do: how long frames
// last once Left arrows slow them, and which of a frame's two looks at the
// keyboard takes a key typed at a given moment.

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "animation/spindle_animation.h"
#include "platform/core/host.h"
#include "platform/core/presenter.h"
#include "platform/core/virtual_clock.h"
#include "platform/memory/recording_text_screen.h"
#include "platform/memory/scripted_keys.h"
#include "tests/core/scripted_device.h"
#include "tests/support/case_name.h"
#include "tests/support/program_run.h"

namespace {

using namespace std::chrono_literals;
using std::chrono::microseconds;

constexpr auto PERIOD = microseconds(16667);

struct PlaybackRun {
    std::vector<microseconds> intervals;  // between the frames' presents
    std::vector<Deadline> presents;
    float delay_units = 0;
};

// Playback from `delay_units` for `frames` frames; each key is typed at a
// moment given from the present of a frame (counted from 1).
PlaybackRun play(float delay_units, int frames,
                 const std::vector<std::pair<Deadline, KeyString>>& typed = {}) {
    VirtualClock clock;
    memory::ScriptedKeys keys;
    memory::RecordingTextScreen text_screen;
    // Shown on the beat, as the window without vsync and the terminal are:
    // keys typed reach the keyboard buffer the next time its events are
    // handled with the input (a poll or an idle batch), none while a change
    // waits for its beat.
    ScriptedDevice* device = nullptr;
    Host host(
        [&] {
            auto opened = std::make_unique<ScriptedDevice>(clock);
            opened->typed = typed;
            device = opened.get();
            return present_on(std::move(opened), clock);
        },
        keys, clock, text_screen);
    host.select_screen(Platform::GRAPHICS_MODE, 1, 0);
    SpindleAnimation animation(host);
    animation.state.delay_units = delay_units;
    // The copy of frame `frames + 1` comes before its first poll stops the run.
    keys.stop_after_polls(2 * frames);
    memory::run_until_end([&] { animation.run_playback(); });
    PlaybackRun run;
    // The first present is the mode switch's.
    run.presents.assign(device->shown.begin() + 1, device->shown.end());
    for (std::size_t i = 1; i < run.presents.size(); ++i) {
        run.intervals.push_back(
            std::chrono::duration_cast<microseconds>(run.presents[i] - run.presents[i - 1]));
    }
    run.delay_units = animation.state.delay_units;
    return run;
}

struct RateCase {
    const char* name;
    float delay_units;
    microseconds frame;  // every frame's length
};

class PacedFrames : public ::testing::TestWithParam<RateCase> {};

// A count-down longer than a refresh makes the frame the next whole number
// of refreshes: 60 / n frames a second, never a count-down's length.
TEST_P(PacedFrames, LastAWholeNumberOfRefreshes) {
    const RateCase& c = GetParam();
    const PlaybackRun run = play(c.delay_units, 12);
    ASSERT_EQ(run.intervals.size(), 12u);
    for (const microseconds interval : run.intervals) EXPECT_EQ(interval, c.frame);
}

INSTANTIATE_TEST_SUITE_P(Delays, PacedFrames,
                         ::testing::Values(RateCase{"start_speed_23", 23, PERIOD},
                                           RateCase{"one_left_46", 46, PERIOD},
                                           RateCase{"two_lefts_92", 92, 2 * PERIOD},
                                           RateCase{"three_lefts_184", 184, 3 * PERIOD},
                                           RateCase{"four_lefts_368", 368, 5 * PERIOD},
                                           RateCase{"fastest_1", 1, PERIOD}),
                         CaseName{});

struct LookCase {
    const char* name;
    float delay_units;
    // When the Left arrow is typed, after frame 3 went to the screen.
    microseconds typed_after;
    bool acts;  // taken by the first look, which doubles the delay
};

class KeyDuringAFrame : public ::testing::TestWithParam<LookCase> {};

// A key typed while the change waits for its beat is taken by the next
// frame's first look; one typed during the count-down by the second look,
// which drops an arrow. So the page copy keeps its share of a late frame.
TEST_P(KeyDuringAFrame, IsTakenByTheLookThatComesNext) {
    const LookCase& c = GetParam();
    constexpr int FRAMES = 6;
    const PlaybackRun untouched = play(c.delay_units, FRAMES);
    const Deadline typed_at = untouched.presents.at(2) + c.typed_after;
    const PlaybackRun run = play(c.delay_units, FRAMES, {{typed_at, left_arrow()}});
    EXPECT_EQ(run.delay_units, c.acts ? 2 * c.delay_units : c.delay_units);
}

INSTANTIATE_TEST_SUITE_P(Moments, KeyDuringAFrame,
                         ::testing::Values(
                             // 23 steps: 4.6 ms of count-down in a 16.7 ms frame.
                             LookCase{"start_speed_during_the_count_down", 23, 4ms, false},
                             LookCase{"start_speed_while_the_copy_waits", 23, 5ms, true},
                             LookCase{"start_speed_just_before_the_beat", 23, 16ms, true},
                             // 92 steps: 18.4 ms of count-down, then 14.9 ms of wait in a frame of
                             // two refreshes. Presented at once, the frame left the copy no time.
                             LookCase{"late_frame_early_in_the_count_down", 92, 1ms, false},
                             LookCase{"late_frame_end_of_the_count_down", 92, 18ms, false},
                             LookCase{"late_frame_after_the_count_down", 92, 19ms, true},
                             LookCase{"late_frame_just_before_the_beat", 92, 33ms, true},
                             // 368 steps: 73.6 ms of count-down in five refreshes (83.3 ms).
                             LookCase{"five_refreshes_during_the_count_down", 368, 73ms, false},
                             LookCase{"five_refreshes_while_the_copy_waits", 368, 74ms, true}),
                         CaseName{});

}  // namespace
