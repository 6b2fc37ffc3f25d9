#include "platform/core/frame_pacer.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/case_name.h"

namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

constexpr auto PERIOD = microseconds(16667);
const Deadline START = Deadline{} + std::chrono::hours(1);

// A screen that asks the pacer when it may present, and presents then, or
// later by `late` (its sleep overshot, or it was busy).
struct PacingCase {
    const char* name;
    // For each change: how long after the moment the pacer allowed it the
    // change really went out. The first change is allowed at START.
    std::vector<microseconds> late;
    // When the change after the last may go, counted from START.
    microseconds next_at;
};

class FramePacing : public ::testing::TestWithParam<PacingCase> {};

TEST_P(FramePacing, EveryChangeIsShownForOneRefreshAndTheBeatHolds) {
    const PacingCase& c = GetParam();
    FramePacer pacer(PERIOD);
    EXPECT_LE(pacer.next_present_at(), START) << "the first change may go at once";
    Deadline allowed = START;
    for (const microseconds late : c.late) {
        const Deadline when = allowed + late;
        pacer.presented(when);
        allowed = pacer.next_present_at();
        EXPECT_GT(allowed, when - PERIOD) << "each change waits for the one before";
    }
    EXPECT_EQ(pacer.next_present_at() - START, c.next_at);
}

std::vector<microseconds> times(int count, microseconds each) {
    return std::vector<microseconds>(static_cast<std::size_t>(count), each);
}

INSTANTIATE_TEST_SUITE_P(
    Presents, FramePacing,
    ::testing::Values(PacingCase{"first_change_then_one_period", {microseconds(0)}, PERIOD},
                      // 100 changes made as fast as allowed take exactly 99 periods.
                      PacingCase{"back_to_back_changes_one_period_each",
                                 times(100, microseconds(0)), 100 * PERIOD},
                      // Each sleep overshoots by 0.3 ms: a pacer counting from the moment it
                      // woke would drift to 16.97 ms a frame, 59 instead of 60 a second.
                      PacingCase{"late_wake_ups_do_not_slow_the_beat",
                                 times(601, microseconds(300)), microseconds(300) + 601 * PERIOD},
                      // Late by a whole period or more: the beat starts afresh, and the
                      // next change still waits a whole period rather than hurrying.
                      PacingCase{"after_a_pause_the_beat_starts_afresh",
                                 {microseconds(0), milliseconds(500)},
                                 PERIOD + milliseconds(500) + PERIOD},
                      PacingCase{"late_by_exactly_a_period_starts_afresh",
                                 {microseconds(0), PERIOD},
                                 PERIOD + PERIOD + PERIOD},
                      PacingCase{"late_by_just_under_a_period_keeps_the_beat",
                                 {microseconds(0), PERIOD - microseconds(1)},
                                 2 * PERIOD}),
    CaseName{});

TEST(FramePacer, AChangeShownEarlyCountsFromWhenItWent) {
    // A real vertical sync may return before the beat the pacer expected.
    FramePacer pacer(PERIOD);
    pacer.presented(START);
    pacer.presented(START + milliseconds(10));
    EXPECT_EQ(pacer.next_present_at(), START + milliseconds(10) + PERIOD);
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
