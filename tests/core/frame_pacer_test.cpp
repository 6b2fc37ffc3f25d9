#include "platform/core/frame_pacer.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "platform/core/presenter.h"
#include "platform/core/virtual_clock.h"
#include "tests/core/scripted_device.h"
#include "tests/support/case_name.h"

namespace {

using std::chrono::microseconds;
using namespace std::chrono_literals;

constexpr auto PERIOD = microseconds(16667);

// One frame of a screen on the virtual clock: the work until its change is
// ready (a count-down, say), then the present.
struct Frame {
    // From the previous present until the change is ready.
    microseconds busy;
    // How much later than the moment the pacer gave the screen woke up.
    microseconds woke_late{0};
    // The present waited for a real vertical sync, which returned this long
    // after the change was ready; the window is shown. A frame without one
    // paces itself: the window hides, or vsync was never real.
    std::optional<microseconds> vsync_after{};
};

struct PacingCase {
    const char* name;
    std::vector<Frame> frames;
    // When each change went to the screen, from the start of the run.
    std::vector<microseconds> presented_at;
};

std::vector<Frame> frames(int count, Frame each) {
    return std::vector<Frame>(static_cast<std::size_t>(count), each);
}

template <class T>
std::vector<T> operator+(std::vector<T> first, const std::vector<T>& then) {
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

// Each change presented through the presenter on a device that shows on
// the beat, or, for a frame under a real vsync, on the refresh; the device's
// show takes the wait for that refresh, or the time a sleep overshot.
std::vector<microseconds> run_frames(const std::vector<Frame>& frames_to_run) {
    VirtualClock clock;
    auto owned = std::make_unique<ScriptedDevice>(clock);
    ScriptedDevice& device = *owned;
    Presenter presenter(std::move(owned), clock);
    const Deadline start = clock.now();
    std::vector<microseconds> presented;
    for (const Frame& frame : frames_to_run) {
        clock.advance(frame.busy);
        device.showing = frame.vsync_after ? Showing::on_the_refresh : Showing::on_the_beat;
        device.show_takes = frame.vsync_after.value_or(frame.woke_late);
        presenter.present_page(Page{});
        presented.push_back(std::chrono::duration_cast<microseconds>(device.shown.back() - start));
    }
    return presented;
}

class FramePacing : public ::testing::TestWithParam<PacingCase> {};

TEST_P(FramePacing, EachChangeGoesOutOnABeatOfTheGrid) {
    const PacingCase& c = GetParam();
    EXPECT_EQ(run_frames(c.frames), c.presented_at);
}

// The count-downs of playback: 23 idle steps of 0.2 ms at the start, 92
// after two Left arrows, 368 after four.
constexpr Frame START_SPEED{microseconds(4600)};
constexpr Frame TWO_LEFTS{microseconds(18400)};
constexpr Frame FOUR_LEFTS{microseconds(73600)};

std::vector<microseconds> every(microseconds first, microseconds interval, int count) {
    std::vector<microseconds> times;
    for (int i = 0; i < count; ++i) times.push_back(first + i * interval);
    return times;
}

INSTANTIATE_TEST_SUITE_P(
    Presents, FramePacing,
    ::testing::Values(
        // The first change goes at once; each next one a period after.
        PacingCase{"on_time", frames(4, START_SPEED), {4600us, 21267us, 37934us, 54601us}},
        // Ready 1.7 ms after the beat: the change waits for the next beat,
        // so the frame lasts two refreshes, not 18.4 ms.
        PacingCase{"late_by_less_than_a_period",
                   frames(4, TWO_LEFTS),
                   {18400us, 51734us, 85068us, 118402us}},
        // Ready 4.4 periods on: five refreshes a frame.
        PacingCase{"late_by_several_periods", frames(3, FOUR_LEFTS), {73600us, 156935us, 240270us}},
        // Ready by its 60 Hz moment, just before the display's beat (which
        // lags the 60 Hz grid by a third of a microsecond here).
        PacingCase{"ready_by_its_moment_goes_on_the_beat",
                   frames(3, Frame{PERIOD - 1us}),
                   {16666us, 33333us, 50000us}},
        PacingCase{"ready_just_after_the_beat_waits_for_the_next",
                   frames(3, Frame{PERIOD + 1us}),
                   {16668us, 50002us, 83336us}},
        // Held up for 107 ms (6.4 periods) before one change: it goes out on
        // the grid it was on, and the next a period after, with no burst to
        // catch up.
        PacingCase{"a_stall",
                   frames(2, START_SPEED) + frames(1, Frame{107ms}) + frames(2, START_SPEED),
                   {4600us, 21267us, 137936us, 154603us, 171270us}},
        // Every sleep overshoots by 0.3 ms: counted from where it woke, the
        // beat would drift to 16.97 ms a frame, 59 instead of 60 a second.
        PacingCase{"late_wake_ups_keep_the_beat",
                   frames(1, START_SPEED) + frames(600, Frame{microseconds(4600), 300us}),
                   std::vector{4600us} + every(21567us, PERIOD, 600)},
        // Woken 40 ms late: the change counts from the beat nearest to when
        // it went (54601), the next goes on the beat after.
        PacingCase{"a_sleep_held_up_for_periods",
                   frames(1, START_SPEED) + frames(1, Frame{microseconds(4600), 40ms}) +
                       frames(1, START_SPEED),
                   {4600us, 61267us, 71268us}},
        // Woken 9 ms late, more than half a period: the change counts from
        // the next beat, as a display would show it, and the one after
        // waits a period from there.
        PacingCase{"woken_more_than_half_a_period_late",
                   frames(1, START_SPEED) + frames(1, Frame{microseconds(4600), 9ms}) +
                       frames(1, START_SPEED),
                   {4600us, 30267us, 54601us}},
        // A real vsync returns where the display's refresh is; hidden, the
        // window sleeps through the same beat from the last sync on.
        PacingCase{"a_hidden_window_keeps_the_display_beat",
                   {Frame{microseconds(4600), 0us, 12000us},
                    Frame{microseconds(4600), 0us, 12100us}, START_SPEED, START_SPEED, TWO_LEFTS},
                   {16600us, 33300us, 49967us, 66634us, 99968us}},
        // Shown again, the display's vsync decides once more.
        PacingCase{"shown_again_the_vsync_leads",
                   {START_SPEED, START_SPEED, Frame{microseconds(4600), 0us, 5000us}, START_SPEED},
                   {4600us, 21267us, 30867us, 47534us}}),
    CaseName{});

// The display moved to a 75 Hz monitor: its beats go on from the last one,
// and a change due at 16.7 ms goes out on the second of them.
TEST(FramePacer, AnotherRefreshRateGoesOnFromTheLastBeat) {
    VirtualClock clock;
    FramePacer pacer(PERIOD);
    const Deadline first = clock.now();
    pacer.presented(first);
    pacer.set_period(microseconds(13333));  // 75 Hz
    EXPECT_EQ(pacer.present_at(first + 1ms), first + 26666us);
    pacer.presented(first + 26666us);
    EXPECT_EQ(pacer.present_at(first + 28ms), first + 39999us);
}

TEST(FramePacer, TheFirstChangeGoesAtOnce) {
    FramePacer pacer(PERIOD);
    const Deadline ready = Deadline{} + std::chrono::hours(1);
    EXPECT_EQ(pacer.present_at(ready), ready);
    EXPECT_FALSE(pacer.last_beat());
}

TEST(RefreshPeriod, ReportedRateOrSixtyHertz) {
    const struct {
        int hz;
        long long expected_us;
    } rows[] = {{60, 16666}, {144, 6944}, {75, 13333},    {0, 16666},
                {-1, 16666}, {1, 16666},  {100000, 16666}};
    for (const auto& row : rows) {
        EXPECT_EQ(std::chrono::duration_cast<microseconds>(refresh_period_of(row.hz)).count(),
                  row.expected_us)
            << row.hz << " Hz";
    }
}

}  // namespace
