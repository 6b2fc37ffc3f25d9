#include "platform/core/frame_period.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/core/virtual_clock.h"

namespace {

using std::chrono::microseconds;
using namespace std::chrono_literals;

// Frames of a 144 Hz browser waited for one after the other: their period,
// though now and then one never came.
TEST(FramePeriod, IsTheFramesOwnThoughSomeNeverCame) {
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
        {"now and then one missing", {1, 2, 1, 1, 2, 1, 3, 1}, frame},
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

// The program's work between changes is no frame's interval: busy past two
// frames each time, it still knows them one frame apart.
TEST(FramePeriod, TakesNoIntervalOverAGap) {
    const Deadline start = VirtualClock().now();
    FramePeriod period;
    const microseconds frame(8333);
    Deadline at = start;
    for (int change = 0; change < 6; ++change) {
        period.gap();
        at += 3 * frame;
        period.frame_at(at);
        at += frame;
        period.frame_at(at);
    }
    EXPECT_EQ(period.period(), std::optional<Clock::duration>(frame));
}

// A frame that came with the same moment as the one before, or an earlier
// one (a clock of whole milliseconds), is no interval.
TEST(FramePeriod, TakesNoIntervalFromAFrameNoLaterThanTheLast) {
    const Deadline start = VirtualClock().now();
    FramePeriod period;
    for (const microseconds at : {0us, 8333us, 8333us, 16666us, 16000us, 24333us, 32666us}) {
        period.frame_at(start + at);
    }
    EXPECT_EQ(period.period(), std::optional<Clock::duration>(8333us));
}

// A 60 Hz browser's frames, some milliseconds early or late: near enough
// that each counts to its own refresh.
TEST(FramePeriod, KeepsToTheFramesThoughTheyComeEarlyOrLate) {
    const Deadline start = VirtualClock().now();
    const microseconds frame(16667);
    FramePeriod period;
    int index = 0;
    for (const microseconds off : {0us, 2000us, -1000us, 3000us, -3000us, 1000us, -2000us, 500us,
                                   2500us, -1500us, 0us, 1500us, -2500us, 1000us, -500us, 0us}) {
        period.frame_at(start + index++ * frame + off);
    }
    const Clock::duration found = *period.period();
    EXPECT_GE(found, frame - 3ms);
    EXPECT_LE(found, frame + 3ms);
}

}  // namespace
