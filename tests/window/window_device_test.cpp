// The window device on SDL's dummy driver: what its events do, as the
// presenter hands them to it, with no display to open a real window on.

#include "platform/window/window_device.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/keyboard_buffer.h"
#include "platform/core/pc_keys.h"
#include "platform/core/program_ended.h"
#include "platform/window/survival/display_door.h"
#include "platform/window/survival/surviving_window.h"
#include "tests/support/case_name.h"
#include "tests/window/dummy_window.h"

namespace window {
namespace {

const Deadline OPENED{};
const Deadline NOW = OPENED + std::chrono::milliseconds(5);

SDL_Event window_event(Uint32 window_id, SDL_WindowEventID what) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = window_id;
    event.window.event = static_cast<Uint8>(what);
    return event;
}

SDL_Event quit_event() {
    SDL_Event event{};
    event.type = SDL_QUIT;
    return event;
}

SDL_Event key_down(SDL_Keycode key, SDL_Scancode scancode) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = key;
    event.key.keysym.scancode = scancode;
    return event;
}

SDL_Event text_typed(const char* text) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    std::strncpy(event.text.text, text, sizeof event.text.text - 1);
    return event;
}

// Every key the buffer holds, in order.
std::vector<KeyString> taken(KeyboardBuffer& keys) {
    std::vector<KeyString> all;
    for (KeyString key = keys.take(); !key.empty(); key = keys.take()) all.push_back(key);
    return all;
}

class DummyWindowDevice : public DummyWindow {
  protected:
    // As the window opens on a screen with room for it.
    DummyWindowDevice() {
        width_ = 960;
        height_ = 720;
    }
    void SetUp() override {
        DummyWindow::SetUp();
        device_ = std::make_unique<WindowDevice>(std::move(parts_), OPENED);
        // What SDL posts of its own as the window is made.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    // The device before SDL's video, which the dummy video's tear-down quits.
    void TearDown() override {
        device_.reset();
        DummyWindow::TearDown();
    }

    void push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }

    std::unique_ptr<WindowDevice> device_;
    KeyboardBuffer keys_;
};

struct CloseCase {
    const char* name;
    bool request_to_quit;  // SDL_QUIT, else the window's close
};

class ClosingTheWindow : public DummyWindowDevice, public testing::WithParamInterface<CloseCase> {
  protected:
    SDL_Event close_event() const {
        return GetParam().request_to_quit ? quit_event()
                                          : window_event(window_id_, SDL_WINDOWEVENT_CLOSE);
    }
};

TEST_P(ClosingTheWindow, EndsTheProgramWithStatus0) {
    push(close_event());
    try {
        device_->handle_events(NOW, EventScope::all, &keys_);
        FAIL() << "the close did not end the program";
    } catch (const ProgramEnded& end) {
        EXPECT_EQ(end.status, 0);
        EXPECT_EQ(end.signal_number, 0);
    }
}

TEST_P(ClosingTheWindow, EndsItAlsoWhereKeysAreIgnored) {
    // Keys from redirected input: the window's keys go nowhere, a close
    // still counts.
    push(close_event());
    EXPECT_THROW(device_->handle_events(NOW, EventScope::all, nullptr), ProgramEnded);
}

TEST_P(ClosingTheWindow, WaitsForTheFramesFirstLookAtTheKeyboardDuringTheBeat) {
    push(close_event());
    EXPECT_NO_THROW(device_->handle_events(NOW, EventScope::no_input, &keys_));
    EXPECT_EQ(
        device_->wait_for_events(NOW, NOW + std::chrono::milliseconds(16), EventScope::no_input),
        EventWait::use_the_clock);
    EXPECT_THROW(device_->handle_events(NOW, EventScope::all, &keys_), ProgramEnded);
}

TEST_P(ClosingTheWindow, ThroughTheDoorEndsItAsWell) {
    // The end comes out of the call through the display's door, and the
    // door lets the next call through.
    SurvivingWindow surviving(std::move(device_), std::make_unique<DisplayDoor>(-1), "the display");
    push(close_event());
    EXPECT_THROW(surviving.handle_events(NOW, EventScope::all, &keys_), ProgramEnded);
    // Not taken for a display gone: a page is still staged.
    EXPECT_EQ(surviving.stage_page(Page{}), Showing::on_the_beat);
}

INSTANTIATE_TEST_SUITE_P(Closes, ClosingTheWindow,
                         testing::Values(CloseCase{"window_closed", false},
                                         CloseCase{"request_to_quit", true}),
                         CaseName{});

TEST_F(DummyWindowDevice, TypedKeysGoIntoTheBufferInOrderAndHostKeysNever) {
    push(key_down(SDLK_RETURN, SDL_SCANCODE_RETURN));
    push(text_typed("a"));
    push(key_down(SDLK_F11, SDL_SCANCODE_F11));
    push(key_down(SDLK_LEFT, SDL_SCANCODE_LEFT));
    device_->handle_events(NOW, EventScope::all, &keys_);
    const std::vector<KeyString> expected = {KeyString::ordinary(keys::ENTER),
                                             KeyString::ordinary('a'),
                                             KeyString::extended(keys::SCAN_LEFT)};
    EXPECT_EQ(taken(keys_), expected);
}

TEST_F(DummyWindowDevice, KeysTypedWhereTheyAreIgnoredAreDropped) {
    push(key_down(SDLK_RETURN, SDL_SCANCODE_RETURN));
    push(text_typed("a"));
    device_->handle_events(NOW, EventScope::all, nullptr);
    device_->handle_events(NOW, EventScope::all, &keys_);
    EXPECT_TRUE(taken(keys_).empty());
}

TEST_F(DummyWindowDevice, AsksToBeKeptAtLeastAsLargeAsThePictureStaysLegibleAt) {
    int width = 0;
    int height = 0;
    SDL_GetWindowMinimumSize(device_->window(), &width, &height);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 240);
    SDL_SetWindowSize(device_->window(), 1, 1);
    SDL_GetWindowSize(device_->window(), &width, &height);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 240);
}

TEST_F(DummyWindowDevice, ClosedItShowsAndWaitsForNothingAndSDLsVideoIsQuit) {
    device_->finish();
    EXPECT_FALSE(video_running());
    EXPECT_EQ(device_->window(), nullptr);
    EXPECT_EQ(device_->stage_page(Page{}), Showing::nothing);
    EXPECT_EQ(device_->wait_for_events(NOW, NOW + std::chrono::milliseconds(16), EventScope::all),
              EventWait::display_gone);
    EXPECT_NO_THROW(device_->handle_events(NOW, EventScope::all, &keys_));
}

}  // namespace
}  // namespace window
