#include <gtest/gtest.h>

#include <vector>

#include "platform/core/host.h"
#include "platform/core/virtual_clock.h"
#include "platform/memory/recording_text_screen.h"
#include "platform/memory/scripted_keys.h"
#include "tests/support/case_name.h"

namespace {

// The virtual clock, noting each sleep's length; each sleep wakes `overshoot`
// after its deadline, as a busy machine's do.
class SleepLog final : public Clock {
  public:
    explicit SleepLog(duration overshoot = {}) : overshoot_(overshoot) {}
    time_point now() const override { return clock_.now(); }
    void sleep_until(time_point deadline) override {
        if (deadline <= clock_.now()) return;
        sleeps.push_back(deadline - clock_.now());
        clock_.sleep_until(deadline);
        clock_.advance(overshoot_);
    }
    void advance(duration by) { clock_.advance(by); }
    std::vector<duration> sleeps;

  private:
    VirtualClock clock_;
    duration overshoot_;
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

// Each sleep wakes 80 us late. Counting every batch from where it woke, 368
// steps would take 73 lateness more (79.4 ms for 73.6); on their own
// schedule they take 73.6 ms and the last sleep's lateness, and a count-down
// that starts soon after another is not shortened by it.
TEST(IdleSteps, SleepsThatWakeLateDoNotLengthenTheCountDown) {
    constexpr auto OVERSHOOT = std::chrono::microseconds(80);
    const struct {
        const char* name;
        int steps;
        Clock::duration expected;
    } rows[] = {{"four_lefts", 368, std::chrono::microseconds(73600) + OVERSHOOT},
                {"the_start_speed", 23, std::chrono::microseconds(4600) + OVERSHOOT}};
    for (const auto& row : rows) {
        memory::ScriptedKeys keys;
        SleepLog clock(OVERSHOOT);
        memory::RecordingTextScreen text_screen;
        Host host([] { return nullptr; }, keys, clock, text_screen);
        for (int count_down = 0; count_down < 2; ++count_down) {
            // Between two count-downs, a present that hardly waited.
            clock.advance(std::chrono::microseconds(300));
            const auto start = clock.now();
            for (int i = 0; i < row.steps; ++i) host.idle_step();
            host.poll_key();
            EXPECT_EQ(clock.now() - start, row.expected)
                << row.name << ", count-down " << count_down;
        }
    }
}

}  // namespace
