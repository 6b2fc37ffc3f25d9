#pragma once

// A pad that SDL makes itself, needing no hardware: plugged in as it is
// made, its buttons pressed and released by the test, unplugged when it
// goes (or before). SDL's joystick subsystem must be running while it is
// plugged in.

#include <SDL.h>

#include <stdexcept>
#include <string>

namespace window {

class VirtualPad {
  public:
    enum class Kind {
        // A pad SDL maps itself: its button i is the standard layout's
        // button i (SDL_CONTROLLER_BUTTON_A, _B, ...).
        mapped_by_sdl,
        // A joystick with as many buttons that SDL has no mapping for.
        unknown_to_sdl,
    };

    explicit VirtualPad(Kind kind = Kind::mapped_by_sdl) {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = kind == Kind::mapped_by_sdl ? SDL_JOYSTICK_TYPE_GAMECONTROLLER
                                                : SDL_JOYSTICK_TYPE_UNKNOWN;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = kind == Kind::mapped_by_sdl ? "virtual pad" : "virtual stick";
        // As a real pad has, and no real pad's: SDL's mappings name a pad by
        // them, and take none for a joystick without.
        desc.vendor_id = 0x1209;
        desc.product_id = 0x5350;
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        if (index < 0) throw std::runtime_error(std::string("no virtual pad: ") + SDL_GetError());
        instance_ = SDL_JoystickGetDeviceInstanceID(index);
        // The pad's buttons are set through a handle of the test's own.
        joystick_ = SDL_JoystickOpen(index);
        if (joystick_ == nullptr) {
            SDL_JoystickDetachVirtual(index);
            throw std::runtime_error(std::string("virtual pad not opened: ") + SDL_GetError());
        }
    }
    ~VirtualPad() { unplug(); }
    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;

    // What SDL mappings name the pad by.
    std::string guid() const {
        char text[33];
        SDL_JoystickGetGUIDString(SDL_JoystickGetGUID(joystick_), text, sizeof text);
        return text;
    }

    // The joystick's own button `button`, read at SDL's next event pump.
    void press(int button) { SDL_JoystickSetVirtualButton(joystick_, button, SDL_PRESSED); }
    void release(int button) { SDL_JoystickSetVirtualButton(joystick_, button, SDL_RELEASED); }

    void unplug() {
        if (joystick_ == nullptr) return;
        // The subsystem's end unplugged it and closed every handle.
        if (SDL_WasInit(SDL_INIT_JOYSTICK) != 0) {
            for (int index = 0; index < SDL_NumJoysticks(); ++index) {
                if (SDL_JoystickGetDeviceInstanceID(index) == instance_) {
                    SDL_JoystickDetachVirtual(index);
                    break;
                }
            }
            SDL_JoystickClose(joystick_);
        }
        joystick_ = nullptr;
    }

  private:
    SDL_JoystickID instance_ = -1;
    SDL_Joystick* joystick_ = nullptr;
};

}  // namespace window
