#include "platform/core/clock.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// What the waits of the window and the terminal hand to ppoll: a span
// already past waits not at all, and nanoseconds never reach a second.
TEST(TimespecOf, SplitsASpanIntoSecondsAndNanoseconds) {
    const struct {
        Clock::duration span;
        time_t seconds;
        long nanoseconds;
    } rows[] = {
        {0ns, 0, 0},
        {-1ns, 0, 0},
        {-3s, 0, 0},
        {1ns, 0, 1},
        {999'999'999ns, 0, 999'999'999},
        {1s, 1, 0},
        {2500ms, 2, 500'000'000},
        {16'667us, 0, 16'667'000},
    };
    for (const auto& row : rows) {
        const timespec got = timespec_of(row.span);
        EXPECT_EQ(got.tv_sec, row.seconds) << row.span.count() << " ticks";
        EXPECT_EQ(got.tv_nsec, row.nanoseconds) << row.span.count() << " ticks";
    }
}

}  // namespace
