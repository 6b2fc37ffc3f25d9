/*
 * Checks three timing rules: when the pacer lets the next picture go out, which refresh period
 * follows from a reported rate, and when a burst of timed presents counts as real vsync. The pacer
 * tests hand made-up time points to presented() and read next_present_at() back, so nothing
 * sleeps, and only the first test looks at the real clock.
 */
#include "platform/window/frame_pacer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace window {
namespace {

using Clock = FramePacer::Clock;
using std::chrono::microseconds;
using std::chrono::milliseconds;

// A sixtieth of a second, rounded up to a whole microsecond.
constexpr auto PERIOD = microseconds(16667);

TEST(FramePacer, FirstChangeGoesAtOnce) {
    FramePacer pacer(PERIOD);
    EXPECT_LE(pacer.next_present_at(), Clock::now());
}

TEST(FramePacer, EachChangeWaitsOnePeriodAfterThePrevious) {
    FramePacer pacer(PERIOD);
    const Clock::time_point start{milliseconds(1000)};
    pacer.presented(start);
    EXPECT_EQ(pacer.next_present_at(), start + PERIOD);
}

TEST(FramePacer, LateWakeUpsDoNotSlowTheBeat) {
    // Each sleep overshoots by 0.3 ms; a pacer that counts from the moment it
    // woke would drift to 16.97 ms a frame (about 59 instead of 60 a second).
    FramePacer pacer(PERIOD);
    const Clock::time_point start{milliseconds(1000)};
    pacer.presented(start);
    for (int frame = 1; frame <= 600; ++frame)
        pacer.presented(pacer.next_present_at() + microseconds(300));
    // The start and the loop make 601 presents, so the next is due 601 periods after the start.
    // The 600 overshoots, 180 ms in all, must have left no trace.
    EXPECT_EQ(pacer.next_present_at(), start + 601 * PERIOD);
}

TEST(FramePacer, AfterAPauseTheBeatStartsAfresh) {
    // A change long after the previous one must not be followed by a burst
    // of changes catching up with the old beat.
    FramePacer pacer(PERIOD);
    const Clock::time_point start{milliseconds(1000)};
    pacer.presented(start);
    // About 30 periods, so a pacer holding on to the old beat would have some 29 presents overdue.
    const auto much_later = start + milliseconds(500);
    pacer.presented(much_later);
    EXPECT_EQ(pacer.next_present_at(), much_later + PERIOD);
}

// Expected values are whole microseconds rounded down: 1000000 / 144 = 6944.4 gives 6944. The
// rates 0, -1, 1 and 100000 all fall back to 60 Hz.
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

struct BurstCase {
    const char* name;
    std::vector<Clock::duration> intervals;
    bool real;
};

void PrintTo(const BurstCase& row, std::ostream* out) {
    *out << row.name;
}

class VsyncBurst : public testing::TestWithParam<BurstCase> {};

// One 40 ms interval among seven is forgiven, but two full waits among seven are not enough.
// Steady intervals of 33333 us fail as well, being two periods long, and two perfect intervals are
// too few to judge.
TEST_P(VsyncBurst, IsRealOnlyWhenPresentsWaitedForTheRefresh) {
    const auto& c = GetParam();
    EXPECT_EQ(vsync_is_real(c.intervals, PERIOD), c.real);
}

std::vector<Clock::duration> repeated(Clock::duration each, int count) {
    return std::vector<Clock::duration>(static_cast<std::size_t>(count), each);
}

INSTANTIATE_TEST_SUITE_P(
    Bursts, VsyncBurst,
    testing::Values(
        BurstCase{"WaitsForEachRefresh", repeated(microseconds(16650), 10), true},
        BurstCase{"OneLateWakeUpAmongThem",
                  {microseconds(16600), microseconds(16700), milliseconds(40), microseconds(16650),
                   microseconds(16680), microseconds(16620), microseconds(16700)},
                  true},
        BurstCase{"ReturnsAtOnce", repeated(microseconds(150), 10), false},
        BurstCase{"MostlyAtOnceWithAFewWaits",
                  {microseconds(100), microseconds(16600), microseconds(120), microseconds(90),
                   microseconds(16700), microseconds(110), microseconds(100)},
                  false},
        BurstCase{"EveryOtherRefresh", repeated(microseconds(33333), 10), false},
        BurstCase{"TooFewToTell", repeated(microseconds(16667), 2), false},
        BurstCase{"None", {}, false}),
    [](const testing::TestParamInfo<BurstCase>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace window
