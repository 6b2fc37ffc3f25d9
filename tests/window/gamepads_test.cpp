// The window's pads, through the window device on SDL's dummy driver, with
// pads of SDL's own making: what their presses type into the keyboard
// buffer as they are plugged in and out.

#include "platform/window/gamepads.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/keyboard_buffer.h"
#include "platform/core/pc_keys.h"
#include "platform/window/window_device.h"
#include "tests/support/case_name.h"
#include "tests/support/saved_environment.h"
#include "tests/support/scratch_folder.h"
#include "tests/window/dummy_window.h"
#include "tests/window/virtual_pad.h"

namespace window {
namespace {

const Deadline OPENED{};
const Deadline NOW = OPENED + std::chrono::milliseconds(5);

const KeyString ENTER = KeyString::ordinary(keys::ENTER);
const KeyString ESC = KeyString::ordinary(keys::ESC);
const KeyString LEFT = KeyString::extended(keys::SCAN_LEFT);
const KeyString RIGHT = KeyString::extended(keys::SCAN_RIGHT);

std::vector<KeyString> taken(KeyboardBuffer& keys) {
    std::vector<KeyString> all;
    for (KeyString key = keys.take(); !key.empty(); key = keys.take()) all.push_back(key);
    return all;
}

// SDL's joystick subsystem started by the test itself, for pads plugged in
// before the window opens.
class OwnJoysticks {
  public:
    OwnJoysticks() {
        if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) throw std::runtime_error(SDL_GetError());
    }
    ~OwnJoysticks() { SDL_QuitSubSystem(SDL_INIT_JOYSTICK); }
    OwnJoysticks(const OwnJoysticks&) = delete;
    OwnJoysticks& operator=(const OwnJoysticks&) = delete;
};

class PadsInTheWindow : public DummyWindow {
  protected:
    void SetUp() override {
        // A window on the dummy driver never has the keyboard focus, so SDL
        // takes every press for one meant for another window: here the
        // window stands for one that has it.
        if (focused_) {
            SDL_SetHintWithPriority(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1",
                                    SDL_HINT_OVERRIDE);
        }
        DummyWindow::SetUp();
        ASSERT_EQ(SDL_WasInit(SDL_INIT_JOYSTICK), 0u) << "a test left the joysticks running";
    }
    void TearDown() override {
        // Unplugged while SDL's joysticks still run, and they before the video.
        pads_.clear();
        device_.reset();
        own_joysticks_.reset();
        SDL_ResetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS);
        DummyWindow::TearDown();
    }

    void open_window() { device_ = std::make_unique<WindowDevice>(std::move(parts_), OPENED); }
    // A pad plugged in before the window opens: SDL's joysticks run before
    // the window's.
    VirtualPad& plug_in_first(VirtualPad::Kind kind = VirtualPad::Kind::mapped_by_sdl) {
        if (!own_joysticks_) own_joysticks_.emplace();
        return plug_in(kind);
    }
    VirtualPad& plug_in(VirtualPad::Kind kind = VirtualPad::Kind::mapped_by_sdl) {
        return *pads_.emplace_back(std::make_unique<VirtualPad>(kind));
    }
    // The frame's look at the keyboard: the window handles its events.
    void look(KeyboardBuffer* keys) { device_->handle_events(NOW, EventScope::all, keys); }
    void look() { look(&keys_); }
    // A press and its release, each seen by a look.
    void tap(VirtualPad& pad, int button) {
        pad.press(button);
        look();
        pad.release(button);
        look();
    }

    bool focused_ = true;
    // The user's own mappings are left out unless a test gives them.
    SavedEnvironment environment_{"SDL_GAMECONTROLLERCONFIG", "SDL_GAMECONTROLLERCONFIG_FILE",
                                  "SDL_JOYSTICK_HIDAPI", "SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS"};
    std::optional<OwnJoysticks> own_joysticks_;
    std::vector<std::unique_ptr<VirtualPad>> pads_;
    std::unique_ptr<WindowDevice> device_;
    KeyboardBuffer keys_;
};

struct ButtonCase {
    const char* name;
    SDL_GameControllerButton button;
    std::optional<KeyString> key;
};

class PressingAButton : public PadsInTheWindow, public testing::WithParamInterface<ButtonCase> {};

TEST_P(PressingAButton, TypesItsKeyIfAny) {
    open_window();
    VirtualPad& pad = plug_in();
    look();
    tap(pad, GetParam().button);
    std::vector<KeyString> expected;
    if (GetParam().key) expected.push_back(*GetParam().key);
    EXPECT_EQ(taken(keys_), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, PressingAButton,
    testing::Values(ButtonCase{"dpad_left", SDL_CONTROLLER_BUTTON_DPAD_LEFT, LEFT},
                    ButtonCase{"dpad_right", SDL_CONTROLLER_BUTTON_DPAD_RIGHT, RIGHT},
                    ButtonCase{"a", SDL_CONTROLLER_BUTTON_A, ENTER},
                    ButtonCase{"start", SDL_CONTROLLER_BUTTON_START, ENTER},
                    ButtonCase{"b", SDL_CONTROLLER_BUTTON_B, ESC},
                    ButtonCase{"back", SDL_CONTROLLER_BUTTON_BACK, ESC},
                    // Not mapped: the slower and faster directions only.
                    ButtonCase{"dpad_up", SDL_CONTROLLER_BUTTON_DPAD_UP, std::nullopt},
                    ButtonCase{"dpad_down", SDL_CONTROLLER_BUTTON_DPAD_DOWN, std::nullopt},
                    ButtonCase{"x", SDL_CONTROLLER_BUTTON_X, std::nullopt},
                    ButtonCase{"y", SDL_CONTROLLER_BUTTON_Y, std::nullopt},
                    ButtonCase{"guide", SDL_CONTROLLER_BUTTON_GUIDE, std::nullopt},
                    ButtonCase{"left_shoulder", SDL_CONTROLLER_BUTTON_LEFTSHOULDER, std::nullopt},
                    ButtonCase{"right_stick", SDL_CONTROLLER_BUTTON_RIGHTSTICK, std::nullopt},
                    ButtonCase{"paddle1", SDL_CONTROLLER_BUTTON_PADDLE1, std::nullopt}),
    CaseName{});

TEST_F(PadsInTheWindow, APadPluggedInBeforeTheWindowOpenedTypes) {
    VirtualPad& pad = plug_in_first();
    open_window();
    look();
    tap(pad, SDL_CONTROLLER_BUTTON_B);
    EXPECT_EQ(taken(keys_), std::vector<KeyString>{ESC});
}

TEST_F(PadsInTheWindow, EachPressTypesOneKeyAndAHeldButtonDoesNotRepeat) {
    open_window();
    VirtualPad& pad = plug_in();
    look();
    pad.press(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    for (int i = 0; i < 5; ++i) {
        look();
        SDL_Delay(10);
    }
    pad.release(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    look();
    tap(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    EXPECT_EQ(taken(keys_), (std::vector<KeyString>{LEFT, LEFT}));
}

TEST_F(PadsInTheWindow, PressesOfTwoPadsTypeInTheOrderPressed) {
    VirtualPad& first = plug_in_first();
    open_window();
    VirtualPad& second = plug_in();
    look();
    tap(second, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    tap(first, SDL_CONTROLLER_BUTTON_A);
    tap(second, SDL_CONTROLLER_BUTTON_BACK);
    EXPECT_EQ(taken(keys_), (std::vector<KeyString>{RIGHT, ENTER, ESC}));
}

TEST_F(PadsInTheWindow, APadUnpluggedMidPressTypesNothingMoreAndTheOtherGoesOn) {
    open_window();
    VirtualPad& leaving = plug_in();
    VirtualPad& staying = plug_in();
    look();
    leaving.press(SDL_CONTROLLER_BUTTON_A);
    look();
    leaving.unplug();
    // SDL lets go of the held button as it goes: no key for that.
    look();
    look();
    tap(staying, SDL_CONTROLLER_BUTTON_B);
    EXPECT_EQ(taken(keys_), (std::vector<KeyString>{ENTER, ESC}));
}

TEST_F(PadsInTheWindow, APadPluggedInAgainTypesAgain) {
    open_window();
    plug_in().press(SDL_CONTROLLER_BUTTON_START);
    look();
    pads_.back()->unplug();
    look();
    VirtualPad& again = plug_in();
    look();
    tap(again, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    EXPECT_EQ(taken(keys_), std::vector<KeyString>{RIGHT});
}

TEST_F(PadsInTheWindow, APadGoneBeforeTheWindowSawItLeavesTheNextOneTyping) {
    // Plugged in and out between two looks, as a loose cable does: the
    // report of its coming names a place in SDL's list that the next pad
    // holds by the time it is read.
    open_window();
    plug_in();
    pads_.back()->unplug();
    VirtualPad& next = plug_in();
    look();
    tap(next, SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(taken(keys_), std::vector<KeyString>{ENTER});
}

TEST_F(PadsInTheWindow, AJoystickSDLHasNoMappingForIsNoPad) {
    open_window();
    VirtualPad& stick = plug_in(VirtualPad::Kind::unknown_to_sdl);
    look();
    for (int button = 0; button < SDL_CONTROLLER_BUTTON_MAX; ++button) tap(stick, button);
    EXPECT_TRUE(taken(keys_).empty());
}

TEST_F(PadsInTheWindow, PressesWhereKeysAreIgnoredAreDropped) {
    // Keys from redirected input: the pads' presses go nowhere, as keys
    // typed in the window do, and none waits for later.
    open_window();
    VirtualPad& pad = plug_in();
    look(nullptr);
    pad.press(SDL_CONTROLLER_BUTTON_A);
    look(nullptr);
    look();
    EXPECT_TRUE(taken(keys_).empty());
}

TEST_F(PadsInTheWindow, TheWindowsCloseClosesThePads) {
    open_window();
    VirtualPad& pad = plug_in();
    look();
    tap(pad, SDL_CONTROLLER_BUTTON_A);
    device_->finish();
    EXPECT_EQ(SDL_WasInit(SDL_INIT_GAMECONTROLLER | SDL_INIT_JOYSTICK), 0u);
}

std::size_t threads() {
    return static_cast<std::size_t>(
        std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                      std::filesystem::directory_iterator{}));
}

TEST_F(PadsInTheWindow, ThePadsStartNoThread) {
    // A thread reading the pads would call SDL outside the display's door,
    // and go on after a display that went away.
    const std::size_t before = threads();
    open_window();
    VirtualPad& pad = plug_in();
    look();
    tap(pad, SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(threads(), before);
    EXPECT_EQ(taken(keys_), std::vector<KeyString>{ENTER});
}

class PadsOfAnUnfocusedWindow : public PadsInTheWindow {
  protected:
    PadsOfAnUnfocusedWindow() { focused_ = false; }
};

TEST_F(PadsOfAnUnfocusedWindow, TypeNothing) {
    // As keys typed into another window never reach this one, presses
    // meant for it do not either.
    open_window();
    VirtualPad& pad = plug_in();
    look();
    tap(pad, SDL_CONTROLLER_BUTTON_A);
    EXPECT_TRUE(taken(keys_).empty());
}

// The user's mappings for a joystick SDL knows no mapping for: its button 7
// is A, 2 is B, 0 the D-pad's left; the rest of its buttons are none of the
// layout's.
struct MappingCase {
    const char* name;
    // Where the mapping is given: the variable itself, or a file it names;
    // nowhere.
    const char* variable;
    bool in_a_file;
};

class UsersMapping : public PadsInTheWindow, public testing::WithParamInterface<MappingCase> {
  protected:
    // What SDL names the joystick by, the same each time it is made.
    static std::string guid_of_the_joystick() {
        const OwnJoysticks joysticks;
        const VirtualPad stick(VirtualPad::Kind::unknown_to_sdl);
        return stick.guid();
    }

    void give_the_mapping() {
        const std::string mapping =
            guid_of_the_joystick() + ",A stick of the user's,a:b7,b:b2,dpleft:b0,platform:Linux,";
        if (GetParam().variable == nullptr) return;
        if (!GetParam().in_a_file) {
            setenv(GetParam().variable, mapping.c_str(), 1);
            return;
        }
        const std::string file = folder_.string() + "/gamecontrollerdb.txt";
        std::ofstream(file) << "# the user's pads\n" << mapping << "\n";
        setenv(GetParam().variable, file.c_str(), 1);
    }

    ScratchFolder folder_;
};

TEST_P(UsersMapping, MakesAJoystickAPadOfThatLayout) {
    give_the_mapping();
    open_window();
    VirtualPad& stick = plug_in(VirtualPad::Kind::unknown_to_sdl);
    look();
    for (const int button : {7, 2, 0, 1, 3}) tap(stick, button);
    const std::vector<KeyString> mapped = {ENTER, ESC, LEFT};
    EXPECT_EQ(taken(keys_), GetParam().variable ? mapped : std::vector<KeyString>{});
}

INSTANTIATE_TEST_SUITE_P(
    Mappings, UsersMapping,
    testing::Values(MappingCase{"in_the_variable", "SDL_GAMECONTROLLERCONFIG", false},
                    MappingCase{"in_the_file_named", "SDL_GAMECONTROLLERCONFIG_FILE", true},
                    MappingCase{"none", nullptr, false}),
    CaseName{});

}  // namespace
}  // namespace window
