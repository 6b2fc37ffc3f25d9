// Playback over the real host and presenter on displays of other refresh
// rates than the PC's 60 Hz, for each way a device shows its pages (on the
// beat, on a real vertical sync, in frames of its own): how many changes a
// second, how many refreshes each page stays, and which of a frame's two
// looks at the keyboard takes a key typed at a given moment.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "animation/spindle_animation.h"
#include "platform/core/host.h"
#include "platform/core/presenter.h"
#include "platform/core/virtual_clock.h"
#include "platform/memory/recording_text_screen.h"
#include "platform/memory/scripted_keys.h"
#include "tests/core/scripted_device.h"
#include "tests/support/program_run.h"

namespace {

using namespace std::chrono_literals;

struct Way {
    const char* name;
    Showing showing;
};

constexpr Way WAYS[] = {
    {"on_the_beat", Showing::on_the_beat},
    {"on_the_refresh", Showing::on_the_refresh},
    {"on_its_own_frames", Showing::on_its_own_frame},
};

struct PlaybackRun {
    std::vector<Deadline> presents;  // playback's frames, from the first
    std::vector<long> stays;         // of the pages those frames showed
    float delay_units = 0;
};

// Playback from `delay_units` for `frames` frames on a display of `hz`
// shown `way`; each key typed at the moment given.
PlaybackRun play(const Way& way, int hz, float delay_units, int frames,
                 const std::vector<std::pair<Deadline, KeyString>>& typed = {}) {
    VirtualClock clock;
    memory::ScriptedKeys keys;
    memory::RecordingTextScreen text_screen;
    ScriptedDevice* device = nullptr;
    const auto stays = std::make_shared<std::vector<long>>();
    {
        Host host(
            [&] {
                auto opened = std::make_unique<ScriptedDevice>(clock);
                const Clock::duration period = Clock::duration(std::chrono::seconds(1)) / hz;
                opened->showing = way.showing;
                opened->period = period;
                opened->frame_period = period;
                if (way.showing == Showing::on_the_refresh) opened->vsync_period = period;
                opened->typed = typed;
                opened->stays = stays;
                device = opened.get();
                return present_on(std::move(opened), clock);
            },
            keys, clock, text_screen);
        host.select_screen(Platform::GRAPHICS_MODE, 1, 0);
        SpindleAnimation animation(host);
        animation.state.delay_units = delay_units;
        keys.stop_after_polls(2 * frames);
        memory::run_until_end([&] { animation.run_playback(); });
        PlaybackRun run;
        // The first present is the mode switch's.
        run.presents.assign(device->shown.begin() + 1, device->shown.end());
        run.delay_units = animation.state.delay_units;
        host.close_screen();
        // The mode switch's page, and the last, whose stay runs to the close.
        run.stays.assign(stays->begin() + 1, stays->end() - 1);
        return run;
    }
}

// Whether `changes_a_second` of the changes after the first take a second,
// within one refresh of the display: a frame of a device's own may show a
// change a little before its moment, as it may come a little early.
::testing::AssertionResult change_a_second(const PlaybackRun& run, long changes_a_second, int hz) {
    if (run.presents.size() <= static_cast<std::size_t>(changes_a_second)) {
        return ::testing::AssertionFailure() << "only " << run.presents.size() << " changes";
    }
    const Clock::duration took =
        run.presents[static_cast<std::size_t>(changes_a_second)] - run.presents.front();
    const Clock::duration refresh = Clock::duration(1s) / hz;
    if (took > 1s - refresh && took < 1s + refresh) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << changes_a_second << " changes took "
           << std::chrono::duration_cast<std::chrono::microseconds>(took).count() << " us";
}

struct RateCase {
    const char* name;
    int hz;
    long changes_a_second;
    // Each page's stay in refreshes, over and over from playback's second
    // page on.
    std::vector<long> stays;
};

const RateCase RATES[] = {
    {"60_hz", 60, 60, {1}},
    {"75_hz", 75, 60, {1, 1, 1, 2}},
    {"90_hz", 90, 60, {1, 2}},
    {"120_hz", 120, 60, {2}},
    {"144_hz", 144, 60, {2, 3, 2, 2, 3}},
    // Slower than 60 Hz: every change on a refresh of its own, none skipped.
    {"50_hz", 50, 50, {1}},
};

struct WayAndRate {
    Way way;
    RateCase rate;
};

std::vector<WayAndRate> every_way_and_rate() {
    std::vector<WayAndRate> all;
    for (const Way& way : WAYS) {
        for (const RateCase& rate : RATES) all.push_back({way, rate});
    }
    return all;
}

void PrintTo(const WayAndRate& c, std::ostream* out) {
    *out << c.way.name << " at " << c.rate.name;
}

struct WayAndRateName {
    std::string operator()(const ::testing::TestParamInfo<WayAndRate>& info) const {
        return std::string(info.param.way.name) + "_at_" + info.param.rate.name;
    }
};

class AtTheStartSpeed : public ::testing::TestWithParam<WayAndRate> {};

// Sixty changes a second, each at the first refresh at or after its 60 Hz
// moment: the pages stay two or three refreshes on 144 Hz, in a pattern
// that repeats every five pages, so that ten seconds of it keep the 60 Hz
// grid without drifting off it.
TEST_P(AtTheStartSpeed, ChangesAsOnThePcsDisplayAndSpreadEvenly) {
    const auto& [way, rate] = GetParam();
    constexpr int FRAMES = 600;
    const PlaybackRun run = play(way, rate.hz, 23, FRAMES);
    ASSERT_EQ(run.presents.size(), static_cast<std::size_t>(FRAMES + 1));
    EXPECT_TRUE(change_a_second(run, rate.changes_a_second, rate.hz));
    ASSERT_GE(run.stays.size(), static_cast<std::size_t>(FRAMES - 1));
    for (std::size_t i = 0; i < run.stays.size(); ++i) {
        ASSERT_EQ(run.stays[i], rate.stays[i % rate.stays.size()]) << "page " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Displays, AtTheStartSpeed, ::testing::ValuesIn(every_way_and_rate()),
                         WayAndRateName{});

struct SlowerCase {
    const char* name;
    float delay_units;
    long changes_a_second;
};

class AfterLeftArrows : public ::testing::TestWithParam<WayAndRate> {};

// A count-down longer than a 60 Hz refresh makes the frame the next whole
// number of 60 Hz refreshes, whatever the display: 60, 30, 20, 12 a second.
TEST_P(AfterLeftArrows, SlowPlaybackAsOnThePcsDisplay) {
    const auto& [way, rate] = GetParam();
    const SlowerCase delays[] = {{"one Left", 46, 60},
                                 {"two Lefts", 92, 30},
                                 {"three Lefts", 184, 20},
                                 {"four Lefts", 368, 12}};
    for (const SlowerCase& delay : delays) {
        const PlaybackRun run = play(way, rate.hz, delay.delay_units, 80);

        const long expected = rate.hz < 60 ? std::min(delay.changes_a_second, rate.changes_a_second)
                                           : delay.changes_a_second;
        EXPECT_TRUE(change_a_second(run, expected, rate.hz)) << delay.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Displays, AfterLeftArrows, ::testing::ValuesIn(every_way_and_rate()),
                         WayAndRateName{});

class KeySplit : public ::testing::TestWithParam<WayAndRate> {};

// A Left arrow typed during the count-down (its first 4.6 ms) is taken by
// the frame's second look, which drops it; one typed while the next change
// waits for its refresh, by the next frame's first look, which doubles the
// delay: the page copy keeps its share of the frame on every display.
TEST_P(KeySplit, KeepsTheCountDownsShareOfAFrame) {
    const auto& [way, rate] = GetParam();
    constexpr int FRAMES = 8;
    const PlaybackRun untouched = play(way, rate.hz, 23, FRAMES);
    const Deadline third = untouched.presents.at(2);
    const Deadline fourth = untouched.presents.at(3);
    const struct {
        const char* name;
        Deadline typed_at;
        bool acts;
    } moments[] = {{"early in the count-down", third + 1ms, false},
                   {"late in the count-down", third + 4ms, false},
                   {"after the count-down", third + 5ms, true},
                   {"just before the next change", fourth - 500us, true}};
    for (const auto& moment : moments) {
        const PlaybackRun run = play(way, rate.hz, 23, FRAMES, {{moment.typed_at, left_arrow()}});
        EXPECT_EQ(run.delay_units, moment.acts ? 46.0f : 23.0f) << moment.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Displays, KeySplit, ::testing::ValuesIn(every_way_and_rate()),
                         WayAndRateName{});

// A change held up 100 ms on its way to a 120 Hz display (a stall of the
// machine, of the display or of the browser): the ones after it keep a 60 Hz
// refresh apart, with no burst of changes at the display's 120 Hz to catch
// up with the moments the stall took.
TEST(AStall, IsNotCaughtUpByABurstOfChanges) {
    for (const Way& way : WAYS) {
        VirtualClock clock;
        auto owned = std::make_unique<ScriptedDevice>(clock);
        ScriptedDevice& device = *owned;
        const Clock::duration period = Clock::duration(1s) / 120;
        device.showing = way.showing;
        device.period = period;
        device.frame_period = period;
        if (way.showing == Showing::on_the_refresh) device.vsync_period = period;
        Presenter presenter(std::move(owned), clock);
        for (int change = 0; change < 20; ++change) {
            clock.advance(4600us);
            device.show_takes = change == 5 ? 100ms : 0ms;
            if (change == 5) device.next_frame_held_up = 100ms;
            presenter.present_page(Page{});
        }
        for (std::size_t i = 7; i < device.shown.size(); ++i) {
            EXPECT_GE(device.shown[i] - device.shown[i - 1], 2 * period)
                << way.name << ": change " << i;
        }
    }
}

// A browser's frames come early and late, a few milliseconds, and now and
// then one soon after the one before (as WebKit's do on a busy machine):
// once the program has seen how far they stray, a frame that early counts
// as at the change's moment, so that a 60 Hz browser shows a change in
// every frame, and a 120 Hz one in every other.
TEST(JitteryFrames, AreCountedToTheNearestRefresh) {
    const struct {
        const char* name;
        int hz;
        std::vector<Clock::duration> jitter;
        int frames_a_change;
    } rows[] = {
        {"60 Hz", 60, {0ms, 3ms, -4ms, 5ms, -7ms, 2ms, 6ms, -2ms}, 1},
        {"120 Hz", 120, {0ms, 1ms, -1ms, 500us, -1500us, 1500us, -500us}, 2},
    };
    for (const auto& row : rows) {
        VirtualClock clock;
        memory::ScriptedKeys keys;
        memory::RecordingTextScreen text_screen;
        ScriptedDevice* device = nullptr;
        Host host(
            [&] {
                auto opened = std::make_unique<ScriptedDevice>(clock);
                const Clock::duration period = Clock::duration(1s) / row.hz;
                opened->showing = Showing::on_its_own_frame;
                opened->period = period;
                opened->frame_period = period;
                opened->frame_jitter = row.jitter;
                device = opened.get();
                return present_on(std::move(opened), clock);
            },
            keys, clock, text_screen);
        host.select_screen(Platform::GRAPHICS_MODE, 1, 0);
        SpindleAnimation animation(host);
        keys.stop_after_polls(2 * 120);
        memory::run_until_end([&] { animation.run_playback(); });
        const std::vector<int>& awaited = device->awaited_at_show;
        ASSERT_GT(awaited.size(), 100u) << row.name;
        for (std::size_t i = awaited.size() - 60; i < awaited.size(); ++i) {
            EXPECT_EQ(awaited[i] - awaited[i - 1], row.frames_a_change)
                << row.name << ", change " << i;
        }
    }
}

}  // namespace
