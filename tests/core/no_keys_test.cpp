// A host whose key source has no keys (a screensaver's, whose input is its
// daemon's): playback after the drawing for ever, and a fatal path of one
// line that waits for nothing.
#include "platform/core/no_keys.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/core/host.h"
#include "platform/core/presenter.h"
#include "platform/core/virtual_clock.h"
#include "platform/memory/event_log.h"
#include "platform/memory/recording_device.h"
#include "platform/memory/recording_text_screen.h"

namespace {

using namespace memory;

// Runs a Host over NoKeys and checks it from two sides: a long row of polls in graphics mode, and
// a failure given to fatal_path. The fixture wires the host to a recording device, a text screen
// and a virtual clock, and the tests compare what these hold before and after the calls.
constexpr int MODE = Platform::GRAPHICS_MODE;

class HostWithoutKeys : public ::testing::Test {
  protected:
    EventLog log;
    VirtualClock clock;
    NoKeys keys;
    RecordingTextScreen text_screen;
    RecordingDevice* device_ = nullptr;
    // Comes after the members it refers to, so it is built last and destroyed first.
    Host host{[this]() -> std::unique_ptr<Screen> {
                  auto device = std::make_unique<RecordingDevice>(log, &device_);
                  device_ = device.get();
                  return present_on(std::move(device), clock);
              },
              keys, clock, text_screen};
};

TEST_F(HostWithoutKeys, EveryPollFindsNoKeyAndTheScreenKeepsAnswering) {
    host.select_screen(MODE, 1, 0);
    ASSERT_NE(device_, nullptr);
    // Taken as a baseline, since the mode switch may already have handled events.
    const std::size_t handled_before = device_->handlings().size();
    for (int i = 0; i < 1000; ++i) EXPECT_EQ(host.poll_key(), KeyString{});
    EXPECT_GE(device_->handlings().size(), handled_before + 1000)
        << "each poll hands the screen its events";
    EXPECT_EQ(keys.typed_keys(), nullptr) << "keys typed on the screen go nowhere";
}

TEST_F(HostWithoutKeys, TheFatalPathSaysItsPlaceInOneLineAndWaitsForNothing) {
    host.select_screen(MODE, 1, 0);
    // A sleep would move this virtual clock, so an equal time afterwards shows that none took
    // place.
    const Deadline before = clock.now();
    const ProgramEnded end =
        host.fatal_path(IllegalFunctionCall("in the screensaver: the window 0x1 went away"));
    EXPECT_EQ(end.status, 1);
    EXPECT_EQ(end.signal_number, 0);
    EXPECT_EQ(text_screen.text(), "spindles: in the screensaver: the window 0x1 went away\n");
    EXPECT_EQ(clock.now(), before) << "nothing is waited for";
    EXPECT_EQ(device_, nullptr) << "the screen is closed";
}

}  // namespace
