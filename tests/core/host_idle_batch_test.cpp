#include <gtest/gtest.h>

#include <vector>

#include "platform/core/host.h"
#include "platform/memory/fake_clock.h"
#include "platform/memory/recording_text_screen.h"
#include "platform/memory/scripted_keys.h"
#include "tests/support/case_name.h"

namespace {

// The fake clock, noting each sleep's length.
class SleepLog final : public Clock {
  public:
    time_point now() const override { return clock_.now(); }
    void sleep_until(time_point deadline) override {
        if (deadline > clock_.now()) sleeps.push_back(deadline - clock_.now());
        clock_.sleep_until(deadline);
    }
    std::vector<duration> sleeps;

  private:
    memory::FakeClock clock_;
};

struct BatchCase {
    const char* name;
    Clock::duration batch;
    int steps;
    // The sleeps during the steps, each one batch long.
    std::size_t batch_sleeps;
};

class GivenIdleBatch : public ::testing::TestWithParam<BatchCase> {};

// A host given a longer batch (the browser's timers) sleeps the same idle
// time in fewer sleeps: 23 steps are one 4 ms sleep and the rest at the poll.
TEST_P(GivenIdleBatch, SleepsTheSameTimeInFewerSleeps) {
    const BatchCase& c = GetParam();
    memory::ScriptedKeys keys;
    SleepLog clock;
    memory::RecordingTextScreen text_screen;
    Host host([] { return nullptr; }, keys, clock, text_screen, c.batch);
    const auto start = clock.now();
    for (int i = 0; i < c.steps; ++i) host.idle_step();
    ASSERT_EQ(clock.sleeps.size(), c.batch_sleeps);
    for (const auto& sleep : clock.sleeps) EXPECT_EQ(sleep, c.batch);
    host.poll_key();
    EXPECT_EQ(clock.now() - start, c.steps * Host::IDLE_STEP);
}

INSTANTIATE_TEST_SUITE_P(Batches, GivenIdleBatch,
                         ::testing::Values(BatchCase{"the_default", Host::IDLE_BATCH, 23, 4},
                                           BatchCase{"four_milliseconds",
                                                     std::chrono::milliseconds(4), 23, 1},
                                           BatchCase{"four_milliseconds_slower_frame",
                                                     std::chrono::milliseconds(4), 46, 2}),
                         CaseName{});

}  // namespace
