#pragma once

#include <SDL.h>

#include <map>
#include <optional>

#include "platform/core/key_string.h"
#include "platform/window/sdl_owners.h"

namespace window {

// The keystroke a press of a pad's button types, by the button's place in
// SDL's standard layout (which SDL's mappings give every pad they know,
// and SDL_GAMECONTROLLERCONFIG or SDL_GAMECONTROLLERCONFIG_FILE give any
// other): the D-pad's left and right the Left and Right arrows, A and Start
// Enter, B and Back Esc. Every other button types nothing.
std::optional<KeyString> key_of_gamepad_button(Uint8 button);

// The pads in reach of the window: SDL's game controller subsystem, running
// while this lives, and every pad it reports, opened as it is reported
// (those plugged in before the window opened as well as those plugged in
// later) and closed as it is unplugged. A joystick SDL has no mapping for is
// no pad. SDL reads the pads in its event pump, on the thread that handles
// the window's events, and drops their presses while another window has the
// keyboard focus, as it drops keys typed there: the pads have no thread of
// their own, and nothing reads them outside the window's own calls to SDL.
class Gamepads {
  public:
    // Where SDL cannot start the subsystem (no room for its files, say),
    // there are no pads, and the window goes on without them.
    Gamepads();
    ~Gamepads();
    Gamepads(const Gamepads&) = delete;
    Gamepads& operator=(const Gamepads&) = delete;

    // SDL reported a pad plugged in: every pad not yet open is opened (the
    // report's device index may have moved on by the time it is handled).
    void plugged_in();
    // SDL reported the pad `instance` unplugged.
    void unplugged(SDL_JoystickID instance);

    // Leaves the pads and the subsystem as they are, never to be closed,
    // for a display that is gone: nothing of SDL's is called after it.
    void abandon();

  private:
    bool started_ = false;
    std::map<SDL_JoystickID, GameControllerPtr> open_;
};

}  // namespace window
