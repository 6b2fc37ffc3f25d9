#include "platform/core/frame_period.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/core/virtual_clock.h"

namespace {

using std::chrono::microseconds;
using namespace std::chrono_literals;

// Frames of a 144 Hz browser, awaited one after another, but for those the
// program was busy past.
TEST(FramePeriod, IsTheFramesOwnThoughSomeWerePassedOver) {
    const Deadline start = VirtualClock().now();
    const microseconds frame(6944);
    const struct {
        const char* name;
        std::vector<int> frames_apart;
        std::optional<Clock::duration> period;
    } rows[] = {
        {"none yet", {}, std::nullopt},
        {"too few to tell", {1, 1}, std::nullopt},
        {"one after another", {1, 1, 1, 1}, frame},
        {"now and then two", {1, 2, 1, 1, 2, 1, 3, 1}, frame},
        {"every other one past one", {2, 1, 3, 1, 2, 1, 2, 1}, frame},
    };
    for (const auto& row : rows) {
        FramePeriod period;
        Deadline at = start;
        period.frame_at(at);
        for (const int apart : row.frames_apart) {
            at += apart * frame;
            period.frame_at(at);
        }
        EXPECT_EQ(period.period(), row.period) << row.name;
    }
}

// A frame that came with the same moment as the one before, or an earlier
// one (a clock of whole milliseconds), is no interval.
TEST(FramePeriod, TakesNoIntervalFromAFrameNoLaterThanTheLast) {
    const Deadline start = VirtualClock().now();
    FramePeriod period;
    for (const microseconds at : {0us, 8333us, 8333us, 16666us, 16000us, 24999us, 33332us}) {
        period.frame_at(start + at);
    }
    EXPECT_EQ(period.period(), std::optional<Clock::duration>(8333us));
}

}  // namespace
