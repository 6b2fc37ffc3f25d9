// The host's own rules, the same for every screen, on the in-memory back end
// with its virtual clock.
#include "platform/core/host.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/core/presenter.h"
#include "platform/core/program_ended.h"
#include "platform/core/run_to_exit.h"
#include "platform/memory/memory_run.h"
#include "tests/support/case_name.h"

namespace {

using namespace memory;
using std::chrono::microseconds;
using std::chrono::milliseconds;

// Drives a Host through the Platform interface and checks it by what the in-memory parts recorded:
// the event log, the device's waits and event handlings, the text screen and the scripted keys. A
// device exists only from the mode switch until the screen closes, so a test selects the graphics
// mode before it touches the device. Idle steps move a virtual clock, which lets durations be
// compared exactly. The later tests follow a failure or an end through fatal_path or run_to_exit
// to the exit status and the text left behind.
constexpr int MODE = Platform::GRAPHICS_MODE;

class HostRules : public ::testing::Test {
  protected:
    Platform& platform() { return run.platform(); }
    // Dereferences a pointer that is null until the mode switch, so start_graphics or
    // select_screen has to come first.
    RecordingDevice& device() { return *run.device(); }
    // The graphics mode, drawing on `active` while page 0 is shown.
    void start_graphics(int active) {
        // With `active` 0 a plot lands on the shown page and becomes pending; with 1 it stays
        // hidden, which suits tests of time and keys.
        platform().select_screen(MODE, active, 0);
        platform().set_window(0, 1, 600, 400);
        ASSERT_NE(run.device(), nullptr);
    }

    MemoryRun run;
};

// Pixels plotted onto the visual page wait for the next key poll or idle
// step, so that a run of plots is shown once; plots elsewhere show nothing,
// and a whole-page change takes the pending pixels with it.
TEST_F(HostRules, PixelsOnTheVisualPageAreShownBeforeTheNextPollOrIdleStep) {
    const struct {
        const char* name;
        int active_page;
        void (*then)(Platform&);
        long refreshes;
    } rows[] = {
        {"poll after plots on the visual page", 0, [](Platform& p) { p.poll_key(); }, 1},
        {"idle step after plots on the visual page", 0, [](Platform& p) { p.idle_step(); }, 1},
        {"nothing after them yet", 0, [](Platform&) {}, 0},
        {"plots on a hidden page", 1, [](Platform& p) { p.poll_key(); }, 0},
        {"a whole-page change first", 0,
         [](Platform& p) {
             // Page 0 is the visible one, so this copy replaces everything shown; the poll after
             // it has no pending pixels left and logs no PixelsShown.
             p.copy_page(3, 0);
             p.poll_key();
         },
         0},
    };
    for (const auto& row : rows) {
        // A new run for each row starts its own log, so the count below holds this row's refreshes
        // alone.
        MemoryRun fresh;
        fresh.platform().select_screen(MODE, row.active_page, 0);
        fresh.platform().set_window(0, 1, 600, 400);
        for (int i = 0; i < 8; ++i) fresh.platform().plot(300, 200 + static_cast<float>(i), 9);
        row.then(fresh.platform());
        EXPECT_EQ(static_cast<long>(fresh.log().all<PixelsShown>().size()), row.refreshes)
            << row.name;
    }
}

TEST_F(HostRules, PendingPixelsAreShownBeforeThePollTakesItsKey) {
    start_graphics(0);
    platform().plot(300, 200, 9);
    platform().poll_key();
    const auto& events = run.log().events();
    // Guards the index below: size() is unsigned, so with fewer than two events size() - 2 would
    // wrap round to a huge number.
    ASSERT_GE(events.size(), 2u);
    EXPECT_TRUE(is<PixelsShown>(events[events.size() - 2]));
    EXPECT_TRUE(is<Poll>(events.back()));
}

// batch_waits is steps / 5 rounded down, as five steps of 0.2 ms fill a batch: 23 steps give 4
// waits and leave 3 steps, 46 give 9 and leave 1.
struct IdleCase {
    const char* name;
    int steps;
    // Waits for whole batches during the steps, before the poll.
    std::size_t batch_waits;
};

// Takes the parameter through WithParamInterface because HostRules already derives from
// testing::Test; TestWithParam would bring in a second Test base.
class IdleBatches : public HostRules, public ::testing::WithParamInterface<IdleCase> {};

// Each idle step is 0.2 ms, slept a millisecond at a time while the screen
// handles its events; the poll after the count-down sleeps off the rest.
TEST_P(IdleBatches, StepsAreSleptInBatchesAndAddUpExactly) {
    const IdleCase& c = GetParam();
    start_graphics(1);
    const Deadline start = run.clock().now();
    for (int i = 0; i < c.steps; ++i) platform().idle_step();
    // Counted before the poll, which sleeps what is left: after 23 steps that is 0.6 ms, shorter
    // than the whole batch the loop below expects of each wait.
    EXPECT_EQ(device().waits().size(), c.batch_waits);
    for (const auto& wait : device().waits()) {
        EXPECT_EQ(wait.until - wait.from, Host::IDLE_BATCH);
        EXPECT_EQ(wait.scope, EventScope::all) << "keys typed while idle wait in the buffer";
    }
    // A handling that may take input must have been given the key buffer, or keys typed during the
    // count-down would be lost; one with no_input needs none.
    for (const auto& handling : device().handlings()) {
        EXPECT_TRUE(handling.scope == EventScope::no_input || handling.keys_given);
    }
    platform().poll_key();
    // The batches and the poll's remainder must add up without rounding: 23 steps are 4 ms in
    // batches and 0.6 ms in the poll, 4.6 ms together.
    EXPECT_EQ(run.clock().now() - start, c.steps * Host::IDLE_STEP);
}

INSTANTIATE_TEST_SUITE_P(Counts, IdleBatches,
                         ::testing::Values(IdleCase{"one_step", 1, 0},
                                           IdleCase{"four_steps_fit_one_batch", 4, 0},
                                           IdleCase{"five_steps_are_one_batch", 5, 1},
                                           IdleCase{"the_start_speed", 23, 4},
                                           IdleCase{"a_slower_frame", 46, 9}),
                         CaseName{});

TEST_F(HostRules, TimeSpentElsewhereIsNotSleptAgain) {
    // A frame that took longer than its idle steps (a slow present) does not
    // sleep them off afterwards.
    start_graphics(1);
    // Three steps owe 0.6 ms, less than a batch, so nothing is slept yet; the 5 ms added next more
    // than cover them and leave the poll nothing to wait for.
    for (int i = 0; i < 3; ++i) platform().idle_step();
    run.clock().advance(milliseconds(5));
    const Deadline before_poll = run.clock().now();
    platform().poll_key();
    EXPECT_EQ(run.clock().now(), before_poll);
}

TEST_F(HostRules, TheEndOfTheInputEndsTheProgramWithStatusZero) {
    start_graphics(1);
    run.keys().end_input_at(2);
    EXPECT_EQ(platform().poll_key(), KeyString{});
    try {
        platform().poll_key();
        FAIL() << "the poll after the end of the input returned";
    } catch (const ProgramEnded& end) {
        EXPECT_EQ(end.status, 0);
    }
}

// Ctrl+C in a pipeline ends the input too: the signal's status wins.
TEST_F(HostRules, ASignalThatCameWithTheEndOfTheInputKeepsItsStatus) {
    start_graphics(1);
    run.keys().end_input_at(1);
    // Both ends now fall in the same poll. The input's end alone would give status 0; the signal
    // gives 128 + 2 = 130 and its number.
    device().end_at_next_events(ProgramEnded::by_signal(2));
    try {
        platform().poll_key();
        FAIL() << "returned";
    } catch (const ProgramEnded& end) {
        EXPECT_EQ(end.status, 130);
        EXPECT_EQ(end.signal_number, 2);
    }
}

// Keys from a source that ignores the screen (redirected input): what is
// typed on the screen goes nowhere.
class RedirectedBytes final : public KeySource {
  public:
    // Null means there is no buffer for the screen to type into, so the device drops the key and
    // its handling shows keys_given false.
    KeyboardBuffer* typed_keys() override { return nullptr; }
    // Calls back once, then answers x whatever was typed, so a Left arrow that got through from
    // the screen would show up as a different key.
    std::optional<KeyString> poll(const KeepAnswering& keep_answering) override {
        keep_answering();
        return KeyString::ordinary('x');
    }
    void wait_for_any_key(const KeepAnswering& keep_answering) override { keep_answering(); }
};

TEST(HostKeys, KeysTypedOnTheScreenCountOnlyWhenTheKeySourceTakesThem) {
    const KeyString typed = KeyString::extended(keys::SCAN_LEFT);
    {
        MemoryRun run;
        run.platform().select_screen(MODE, 1, 0);
        run.device()->type_on_screen(typed);
        EXPECT_EQ(run.platform().poll_key(), typed);
        EXPECT_EQ(run.device()->keys_dropped(), 0);
    }
    {
        VirtualClock clock;
        EventLog log;
        RedirectedBytes bytes;
        RecordingTextScreen text;
        RecordingDevice* device = nullptr;
        // Declared last so that it is destroyed first: its factory captures the clock, log and
        // device pointer by reference, and they must outlive the screen it opens.
        Host host(
            [&]() -> std::unique_ptr<Screen> {
                auto opened = std::make_unique<RecordingDevice>(log, &device);
                // The raw pointer is taken before the move, because present_on receives the
                // ownership and `opened` is null afterwards.
                device = opened.get();
                return present_on(std::move(opened), clock);
            },
            bytes, clock, text);
        host.select_screen(MODE, 1, 0);
        device->type_on_screen(typed);
        EXPECT_EQ(host.poll_key(), KeyString::ordinary('x'));
        EXPECT_EQ(device->keys_dropped(), 1);
        ASSERT_FALSE(device->handlings().empty());
        EXPECT_FALSE(device->handlings().back().keys_given);
    }
}

TEST(HostScreen, NoScreenIsTheFatalFailureOfTheModeSwitch) {
    MemoryRun run;
    run.without_display();
    try {
        run.platform().select_screen(MODE, 1, 0);
        FAIL() << "accepted";
    } catch (const IllegalFunctionCall& failure) {
        EXPECT_EQ(failure.place(), "in select_screen: no display");
    }
}

TEST(HostScreen, TheTextScreenIsClearedInTheStartUpMode) {
    MemoryRun run;
    run.platform().clear_screen();
    EXPECT_EQ(run.text_screen().clears(), 1);
    EXPECT_EQ(run.device(), nullptr) << "no screen is opened before the mode switch";
}

struct FatalWaitCase {
    const char* name;
    // What the screen's events do during the wait for the key.
    void (*during_wait)(RecordingDevice&);
    int status;
    // The signal the process is then to end by, or 0.
    int signal_number;
};

class FatalPath : public ::testing::TestWithParam<FatalWaitCase> {};

TEST_P(FatalPath, ShowsTheMessageWaitsForAKeyAndEndsWithItsStatus) {
    const FatalWaitCase& c = GetParam();
    MemoryRun run;
    run.platform().select_screen(MODE, 1, 0);
    // Valid only until fatal_path closes the screen; after that the test asks run.device(), which
    // gives null.
    RecordingDevice& device = *run.device();
    c.during_wait(device);
    const long prepared_before = device.messages_prepared();
    EXPECT_EQ(prepared_before, 0);

    // Returns the end instead of throwing it. The status is 1 even if the window closes with
    // ProgramEnded{0} during the wait; a signal replaces it, as 15 does with 128 + 15 = 143.
    const ProgramEnded end = run.host().fatal_path(IllegalFunctionCall("in plot: somewhere"));

    EXPECT_EQ(end.status, c.status);
    EXPECT_EQ(end.signal_number, c.signal_number);
    EXPECT_EQ(run.text_screen().text(),
              "Illegal function call\nin plot: somewhere\nHit any key to return to system\n");
    EXPECT_EQ(run.keys().fatal_waits(), 1);
    EXPECT_EQ(run.device(), nullptr) << "the display is restored";
}

INSTANTIATE_TEST_SUITE_P(
    Waits, FatalPath,
    ::testing::Values(
        FatalWaitCase{"a_key", [](RecordingDevice&) {}, 1, 0},
        // Closing the window is no success either.
        FatalWaitCase{"the_window_closed",
                      [](RecordingDevice& s) { s.end_at_next_events(ProgramEnded{0}); }, 1, 0},
        FatalWaitCase{"a_signal_ends_it_as_the_signal",
                      [](RecordingDevice& s) { s.end_at_next_events(ProgramEnded::by_signal(15)); },
                      143, 15},
        FatalWaitCase{"the_display_lost", [](RecordingDevice& s) { s.lose_display(); }, 1, 0}),
    CaseName{});

struct EndCase {
    const char* name;
    void (*program)(Platform&);
    ProgramEnded end;
    const char* message;  // what the text screen shows at the end
};

class RunToExit : public ::testing::TestWithParam<EndCase> {};

// run_to_exit turns each way out into a ProgramEnded: one that was thrown keeps its status and
// signal, an IllegalFunctionCall takes the fatal path, a runtime_error becomes one line after the
// program's name, and a plain return counts as status 1.
TEST_P(RunToExit, TurnsHowTheProgramEndedIntoTheExitStatus) {
    const EndCase& c = GetParam();
    MemoryRun run;
    const ProgramEnded end = run_to_exit(run.host(), run.text_screen(), [&] {
        run.platform().select_screen(MODE, 1, 0);
        c.program(run.platform());
    });
    EXPECT_EQ(end.status, c.end.status);
    EXPECT_EQ(end.signal_number, c.end.signal_number);
    EXPECT_EQ(run.text_screen().text(), c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, RunToExit,
    ::testing::Values(
        EndCase{"terminate", [](Platform& p) { p.terminate(); }, {0}, ""},
        EndCase{"a_signal", [](Platform&) { throw ProgramEnded::by_signal(1); }, {129, 1}, ""},
        EndCase{"a_rejected_value_takes_the_fatal_path",
                [](Platform& p) { p.copy_page(9, 0); },
                {1},
                "Illegal function call\nin copy_page: page 9 out of range\n"
                "Hit any key to return to system\n"},
        EndCase{"anything_unexpected_is_a_message_and_a_failure",
                [](Platform&) { throw std::runtime_error("out of luck"); },
                {1},
                "spindles: out of luck\n"},
        EndCase{"returning_is_a_failure_too", [](Platform&) {}, {1}, ""}),
    CaseName{});

TEST(RunToExitScreen, AnUnexpectedFailureClosesTheScreenBeforeItsMessage) {
    MemoryRun run;
    run_to_exit(run.host(), run.text_screen(), [&] {
        // The mode switch sits inside the body so that a screen is open when the exception leaves
        // it; otherwise the null device below would prove nothing.
        run.platform().select_screen(MODE, 1, 0);
        throw std::runtime_error("out of luck");
    });
    EXPECT_EQ(run.device(), nullptr);
}

}  // namespace
