// The presenter's side of every back end: when a staged page goes on screen,
// when a vertical sync stops being trusted, and how an event wait sleeps.

#include "platform/core/presenter.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/core/illegal_function_call.h"
#include "platform/core/program_ended.h"
#include "platform/core/virtual_clock.h"
#include "tests/core/scripted_device.h"
#include "tests/support/case_name.h"

namespace {

using namespace std::chrono_literals;
using std::chrono::microseconds;

constexpr auto PERIOD = microseconds(16667);

class PresenterTest : public ::testing::Test {
  protected:
    PresenterTest() {
        auto owned = std::make_unique<ScriptedDevice>(clock);
        device = owned.get();
        presenter = std::make_unique<Presenter>(std::move(owned), clock);
        start = clock.now();
    }
    microseconds since_start(Deadline when) const {
        return std::chrono::duration_cast<microseconds>(when - start);
    }

    VirtualClock clock;
    ScriptedDevice* device = nullptr;
    std::unique_ptr<Presenter> presenter;
    Deadline start;
    KeyboardBuffer keys;
};

// While a change waits for its beat the device answers what cannot wait,
// but no input: keys typed then stay for the frame's first look.
TEST_F(PresenterTest, TheWaitForABeatLeavesTheInput) {
    presenter->present_page(Page{});
    device->handled.clear();
    clock.advance(4ms);
    presenter->present_page(Page{});
    ASSERT_EQ(since_start(device->shown.back()), PERIOD);
    ASSERT_FALSE(device->handled.empty());
    for (const auto& call : device->handled) {
        EXPECT_EQ(call.scope, EventScope::no_input);
        EXPECT_FALSE(call.keys_given);
    }
    ASSERT_EQ(device->waited.size(), 1u);
    EXPECT_EQ(device->waited[0].scope, EventScope::no_input);
}

TEST_F(PresenterTest, NothingToShowWaitsForNothing) {
    presenter->present_page(Page{});
    device->showing = Showing::nothing;
    clock.advance(1ms);
    const Deadline before = clock.now();
    presenter->present_page(Page{});
    EXPECT_EQ(clock.now(), before);
    EXPECT_EQ(device->shown.size(), 1u);
    EXPECT_TRUE(device->waited.empty());
}

// A device with frames of its own (a browser's) is not slept for: the
// presenter only waits for its frames, and shows in the first one due.
TEST_F(PresenterTest, ADeviceOnItsOwnFramesIsOnlyWaitedForItsFrames) {
    device->showing = Showing::on_its_own_frame;
    for (int i = 0; i < 3; ++i) presenter->present_page(Page{});
    std::vector<microseconds> shown;
    for (const Deadline when : device->shown) shown.push_back(since_start(when));
    EXPECT_EQ(shown, (std::vector<microseconds>{0us, PERIOD, 2 * PERIOD}));
    EXPECT_EQ(device->frames_awaited, 3);
    EXPECT_TRUE(device->waited.empty());
}

// The display reports another refresh rate (the window moved to a 75 Hz
// monitor): its beats go on from the last one at the new period, and the
// change, due at 16.7 ms, goes out on the second of them.
TEST_F(PresenterTest, AnotherRefreshPeriodTakesEffectAtTheNextChange) {
    presenter->present_page(Page{});
    device->period = microseconds(13333);
    clock.advance(1ms);
    presenter->present_page(Page{});
    EXPECT_EQ(since_start(device->shown.back()), 2 * microseconds(13333));
}

TEST_F(PresenterTest, PixelsAndTheMessageGoStraightToTheDevice) {
    presenter->present_page(Page{});
    clock.advance(1ms);
    presenter->refresh_pixels(Page{});
    presenter->prepare_for_message();
    ASSERT_EQ(device->pixels_shown.size(), 1u);
    EXPECT_EQ(since_start(device->pixels_shown[0]), 1ms);
    EXPECT_EQ(device->messages_prepared, 1);
    EXPECT_TRUE(device->waited.empty());
}

struct RefreshCase {
    const char* name;
    // How long after being ready each change came back from its refresh.
    std::vector<microseconds> returns_after;
    // The present after which the device is told to stop waiting, from 1;
    // 0 for never.
    int stopped_after;
};

class RefreshTrust : public ::testing::TestWithParam<RefreshCase> {};

// Some systems stop a covered window's vsync without a word: presents come
// back at once. A few in a row, never one alone, hand the pace to the beat.
TEST_P(RefreshTrust, IsGivenUpAfterEarlyPresentsInARow) {
    const RefreshCase& c = GetParam();
    VirtualClock clock;
    auto owned = std::make_unique<ScriptedDevice>(clock);
    ScriptedDevice& device = *owned;
    Presenter presenter(std::move(owned), clock);
    device.showing = Showing::on_the_refresh;
    int stopped_after = 0;
    for (std::size_t i = 0; i < c.returns_after.size(); ++i) {
        clock.advance(1ms);  // the frame's work
        device.show_takes = c.returns_after[i];
        presenter.present_page(Page{});
        if (device.refresh_waits_stopped == 1 && stopped_after == 0) {
            stopped_after = static_cast<int>(i) + 1;
        }
    }
    EXPECT_EQ(stopped_after, c.stopped_after);
    EXPECT_LE(device.refresh_waits_stopped, 1);
}

constexpr auto REAL = microseconds(15667);  // a frame of 1 ms work, then the refresh
constexpr auto AT_ONCE = microseconds(100);
constexpr auto HALF = microseconds(7334);  // 1 ms + 7.334 ms: half a period on

INSTANTIATE_TEST_SUITE_P(
    Presents, RefreshTrust,
    ::testing::Values(RefreshCase{"a_real_vsync", {REAL, REAL, REAL, REAL, REAL, REAL}, 0},
                      RefreshCase{"stopped_vsync", {REAL, AT_ONCE, AT_ONCE, AT_ONCE, REAL}, 4},
                      RefreshCase{"two_early_then_a_real_one",
                                  {REAL, AT_ONCE, AT_ONCE, REAL, AT_ONCE, AT_ONCE, REAL},
                                  0},
                      RefreshCase{"half_a_period_is_not_early", {REAL, HALF, HALF, HALF, HALF}, 0},
                      // The first present has no refresh before it to be early against.
                      RefreshCase{"early_from_the_start", {AT_ONCE, AT_ONCE, AT_ONCE, AT_ONCE}, 4}),
    CaseName{});

// Once given up, the changes keep the beat of the grid the refreshes made.
TEST_F(PresenterTest, AGivenUpRefreshLeavesTheBeatOnItsGrid) {
    device->showing = Showing::on_the_refresh;
    device->show_takes = PERIOD;
    presenter->present_page(Page{});  // at one period
    device->show_takes = AT_ONCE;
    for (int i = 0; i < Presenter::EARLY_PRESENTS_TO_GIVE_UP; ++i) presenter->present_page(Page{});
    ASSERT_EQ(device->refresh_waits_stopped, 1);
    device->show_takes = 0us;
    clock.advance(1ms);
    presenter->present_page(Page{});
    const microseconds last_sync = since_start(device->shown.at(3));
    EXPECT_EQ(since_start(device->shown.back()), last_sync + PERIOD);
}

TEST_F(PresenterTest, AnEventWaitSleepsOnTheClockWhereTheDeviceHasNothingToWaitOn) {
    presenter->handle_events_until(start + 3ms, &keys);
    EXPECT_EQ(clock.now(), start + 3ms);
    // Handled once, at its end: what was pending at its start would have
    // ended the device's wait at once.
    ASSERT_EQ(device->handled.size(), 1u);
    EXPECT_EQ(device->handled[0].at, start + 3ms);
    EXPECT_TRUE(device->handled[0].keys_given);
    EXPECT_EQ(device->handled[0].scope, EventScope::all);
}

// A device woken by its events handles them and sleeps again, to the
// deadline and no further.
TEST_F(PresenterTest, AnEventWaitLooksAgainAfterEachWakeUp) {
    device->wait_answer = EventWait::looked;
    device->woken_after = 700us;
    presenter->handle_events_until(start + 2ms, &keys);
    EXPECT_EQ(clock.now(), start + 2ms);
    std::vector<microseconds> handled_at;
    for (const auto& call : device->handled) handled_at.push_back(since_start(call.at));
    EXPECT_EQ(handled_at, (std::vector<microseconds>{700us, 1400us, 2000us}));
}

// A device that says its display is gone but reports nothing in the handling
// it is given for that is reported for; every later wait returns at once.
TEST_F(PresenterTest, AGoneDisplayEndsEveryWaitAtOnce) {
    device->wait_answer = EventWait::display_gone;
    EXPECT_THROW(presenter->handle_events_until(start + 5ms, &keys), IllegalFunctionCall);
    EXPECT_EQ(clock.now(), start);
    // The handling in which a device reports its loss.
    ASSERT_EQ(device->handled.size(), 1u);
    EXPECT_EQ(device->handled[0].scope, EventScope::all);
    presenter->handle_events_until(start + 5ms, &keys);
    presenter->present_page(Page{});
    clock.advance(1ms);
    presenter->present_page(Page{});
    EXPECT_EQ(since_start(clock.now()), 1ms);
    EXPECT_EQ(device->waited.size(), 1u);
}

TEST_F(PresenterTest, APassedDeadlineHandlesThePendingEventsOnly) {
    clock.advance(1ms);
    presenter->handle_events_until(start, nullptr);
    EXPECT_EQ(device->handled.size(), 1u);
    EXPECT_FALSE(device->handled[0].keys_given);
    EXPECT_TRUE(device->waited.empty());
}

struct LossCase {
    const char* name;
    ScriptedDevice::Call found_in;
    // What runs into the loss first.
    void (*meets_it)(Presenter&, VirtualClock&);
};

class LostDisplay : public ::testing::TestWithParam<LossCase> {};

// However a device comes to find its display gone, the loss reaches the
// program once; from then on nothing is staged or shown, and no wait sleeps,
// though the device, finding the loss again at every call, would say it
// each time.
TEST_P(LostDisplay, IsReportedOnceThenNeitherShownOnNorWaitedFor) {
    const LossCase& c = GetParam();
    VirtualClock clock;
    auto owned = std::make_unique<ScriptedDevice>(clock);
    ScriptedDevice& device = *owned;
    Presenter presenter(std::move(owned), clock);
    KeyboardBuffer keys;
    presenter.present_page(Page{});
    device.display_lost_in = c.found_in;
    EXPECT_THROW(c.meets_it(presenter, clock), IllegalFunctionCall);

    const int staged = device.staged;
    const std::size_t shown = device.shown.size();
    const std::size_t pixels = device.pixels_shown.size();
    const std::size_t waited = device.waited.size();
    const Deadline lost_at = clock.now();
    for (int i = 0; i < 3; ++i) {
        presenter.present_page(Page{});
        presenter.refresh_pixels(Page{});
        presenter.handle_events_until(clock.now() + 5ms, &keys);
    }
    presenter.prepare_for_message();
    presenter.handle_events_until(clock.now(), nullptr);
    EXPECT_EQ(device.staged, staged) << "staged after the loss";
    EXPECT_EQ(device.shown.size(), shown) << "shown after the loss";
    EXPECT_EQ(device.pixels_shown.size(), pixels) << "pixels shown after the loss";
    EXPECT_EQ(device.waited.size(), waited) << "waited after the loss";
    EXPECT_EQ(clock.now(), lost_at) << "slept after the loss";
    // Its events are still handled, once a wait: a close or a signal still
    // ends the fatal path's wait for a key.
    EXPECT_GE(device.handled.size(), 4u);
    EXPECT_EQ(device.messages_prepared, 1);
}

INSTANTIATE_TEST_SUITE_P(
    FoundIn, LostDisplay,
    ::testing::Values(LossCase{"staging_a_page", ScriptedDevice::Call::stage,
                               [](Presenter& p, VirtualClock& clock) {
                                   clock.advance(1ms);
                                   p.present_page(Page{});
                               }},
                      LossCase{"showing_it", ScriptedDevice::Call::show,
                               [](Presenter& p, VirtualClock&) { p.present_page(Page{}); }},
                      LossCase{"the_wait_for_its_beat", ScriptedDevice::Call::handle_no_input,
                               [](Presenter& p, VirtualClock&) { p.present_page(Page{}); }},
                      LossCase{"showing_pixels", ScriptedDevice::Call::pixels,
                               [](Presenter& p, VirtualClock&) { p.refresh_pixels(Page{}); }},
                      LossCase{"handling_events", ScriptedDevice::Call::handle_all,
                               [](Presenter& p, VirtualClock& clock) {
                                   KeyboardBuffer keys;
                                   p.handle_events_until(clock.now() + 3ms, &keys);
                               }}),
    CaseName{});

// Once its display is gone a device still delivers a close or a signal, and
// the program ends by it.
TEST_F(PresenterTest, AfterTheLossTheEventsThatEndTheProgramStillCome) {
    device->display_lost_in = ScriptedDevice::Call::handle_all;
    EXPECT_THROW(presenter->handle_events_until(start + 1ms, &keys), IllegalFunctionCall);
    device->end_at_next_events = ProgramEnded::by_signal(15);
    try {
        presenter->handle_events_until(clock.now(), nullptr);
        FAIL() << "the signal did not end the wait";
    } catch (const ProgramEnded& end) {
        EXPECT_EQ(end.signal_number, 15);
    }
}

// Each page's stay, in refreshes, reaches the device just before the page
// that replaces it goes out, and the last one's when the screen closes,
// counted up to then.
TEST(PageStays, AreToldAsEachPageGoesAndAtTheClose) {
    VirtualClock clock;
    auto owned = std::make_unique<ScriptedDevice>(clock);
    ScriptedDevice& device = *owned;
    device.period = PERIOD;
    const auto stays = device.stays;
    std::vector<std::size_t> stays_at_show;
    {
        Presenter presenter(std::move(owned), clock);
        // The logic's work before each change: none, within a refresh, past
        // one, past four.
        for (const microseconds work : {0us, 0us, 5000us, 20000us, 70000us}) {
            clock.advance(work);
            presenter.present_page(Page{});
        }
        clock.advance(20ms);  // the last page, a refresh and a bit
        stays_at_show = device.stays_at_show;
    }
    EXPECT_EQ(*stays, (std::vector<long>{1, 1, 2, 5, 2}));
    EXPECT_EQ(stays_at_show, (std::vector<std::size_t>{0, 1, 2, 3, 4}));
}

TEST(PageStays, EndWithTheMessageAndAreNotToldAgainAtTheClose) {
    VirtualClock clock;
    auto owned = std::make_unique<ScriptedDevice>(clock);
    ScriptedDevice& device = *owned;
    device.period = PERIOD;
    const auto stays = device.stays;
    {
        Presenter presenter(std::move(owned), clock);
        presenter.present_page(Page{});
        clock.advance(40ms);
        presenter.prepare_for_message();
        EXPECT_EQ(*stays, (std::vector<long>{3}));
        presenter.present_page(Page{});
        EXPECT_EQ(device.staged, 1) << "a page staged after the message";
        clock.advance(1s);
    }
    EXPECT_EQ(*stays, (std::vector<long>{3}));
}

TEST(PageStays, AreNotToldForALostDisplay) {
    VirtualClock clock;
    auto owned = std::make_unique<ScriptedDevice>(clock);
    ScriptedDevice& device = *owned;
    const auto stays = device.stays;
    {
        Presenter presenter(std::move(owned), clock);
        presenter.present_page(Page{});
        device.display_lost_in = ScriptedDevice::Call::stage;
        EXPECT_THROW(presenter.present_page(Page{}), IllegalFunctionCall);
        clock.advance(1s);
    }
    EXPECT_TRUE(stays->empty());
}

}  // namespace
