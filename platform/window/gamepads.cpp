#include "platform/window/gamepads.h"

#include <utility>

namespace window {

std::optional<KeyString> key_of_gamepad_button(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return KeyString::extended(keys::SCAN_LEFT);
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return KeyString::extended(keys::SCAN_RIGHT);
        case SDL_CONTROLLER_BUTTON_A:
        case SDL_CONTROLLER_BUTTON_START:
            return KeyString::ordinary(keys::ENTER);
        case SDL_CONTROLLER_BUTTON_B:
        case SDL_CONTROLLER_BUTTON_BACK:
            return KeyString::ordinary(keys::ESC);
        default:
            return std::nullopt;
    }
}

Gamepads::Gamepads() {
    // SDL's HIDAPI drivers talk to a pad through its raw HID node as they
    // find it, waiting for its answers on the thread that pumps the
    // window's events (a pad over Bluetooth that stops answering would
    // stall the window meanwhile), and write to it from a thread of their
    // own. The kernel's drivers give every common pad as an input device,
    // which SDL reads without waiting. A user's SDL_JOYSTICK_HIDAPI still
    // counts. SDL reads SDL_GAMECONTROLLERCONFIG and
    // SDL_GAMECONTROLLERCONFIG_FILE itself as the subsystem starts.
    SDL_SetHint(SDL_HINT_JOYSTICK_HIDAPI, "0");
    started_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

Gamepads::~Gamepads() {
    open_.clear();
    if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void Gamepads::plugged_in() {
    if (!started_) return;
    for (int index = 0; index < SDL_NumJoysticks(); ++index) {
        const SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(index);
        if (instance < 0 || open_.contains(instance) || !SDL_IsGameController(index)) continue;
        GameControllerPtr pad(SDL_GameControllerOpen(index));
        if (pad) open_.emplace(instance, std::move(pad));
    }
}

void Gamepads::unplugged(SDL_JoystickID instance) {
    open_.erase(instance);
}

void Gamepads::abandon() {
    for (auto& [instance, pad] : open_) static_cast<void>(pad.release());
    open_.clear();
    started_ = false;
}

}  // namespace window
