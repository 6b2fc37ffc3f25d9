/*
 * Gives vsync_is_real lists of times between presents, with one fixed refresh period, and checks
 * its verdict. Intervals close to one period make vsync real, even with a late one among them;
 * presents that mostly return at once, that take two periods, or that are too few do not.
 */
#include "platform/window/vsync_check.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/case_name.h"

namespace window {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

// About 60 refreshes a second: 1,000,000 / 16667 is just under 60.
constexpr auto PERIOD = microseconds(16667);

struct BurstCase {
    const char* name;
    std::vector<Clock::duration> intervals;
    bool real;
};

class VsyncBurst : public testing::TestWithParam<BurstCase> {};

TEST_P(VsyncBurst, IsRealOnlyWhenPresentsWaitedForTheRefresh) {
    const auto& c = GetParam();
    EXPECT_EQ(vsync_is_real(c.intervals, PERIOD), c.real);
}

std::vector<Clock::duration> repeated(Clock::duration each, int count) {
    return std::vector<Clock::duration>(static_cast<std::size_t>(count), each);
}

// One 40 ms interval among six near 16.7 ms lifts the mean to about 20 ms, yet the verdict stays
// true. Two full waits among five quick returns are not enough for it.
INSTANTIATE_TEST_SUITE_P(
    Bursts, VsyncBurst,
    testing::Values(
        BurstCase{"waits_for_each_refresh", repeated(microseconds(16650), 10), true},
        BurstCase{"one_late_wake_up_among_them",
                  {microseconds(16600), microseconds(16700), milliseconds(40), microseconds(16650),
                   microseconds(16680), microseconds(16620), microseconds(16700)},
                  true},
        BurstCase{"returns_at_once", repeated(microseconds(150), 10), false},
        BurstCase{"mostly_at_once_with_a_few_waits",
                  {microseconds(100), microseconds(16600), microseconds(120), microseconds(90),
                   microseconds(16700), microseconds(110), microseconds(100)},
                  false},
        BurstCase{"every_other_refresh", repeated(microseconds(33333), 10), false},
        BurstCase{"too_few_to_tell", repeated(microseconds(16667), 2), false},
        BurstCase{"none", {}, false}),
    CaseName{});

}  // namespace
}  // namespace window
