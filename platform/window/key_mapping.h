#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/core/key_string.h"

namespace window {

// What a key-down event in the window means. Enter, Esc, Backspace, Tab,
// Ctrl+letter and the extended keys come from key-down events; the printable
// characters come from text input events instead, so that they follow the
// user's keyboard layout and Shift.
struct KeyDownMeaning {
    // Alt+Enter or F11: a host key, never a keystroke for the program.
    bool toggles_fullscreen = false;
    // Print Screen: a host key too.
    bool saves_screenshot = false;
    std::optional<KeyString> key;
};

KeyDownMeaning meaning_of_key_down(const SDL_Keysym& key, bool is_repeat);

// The PC's extended keys by SDL key code. F11 is not among them: it is the
// window's own fullscreen key.
struct ExtendedKeyCode {
    SDL_Keycode code;
    std::uint8_t scan_code;
};
inline constexpr ExtendedKeyCode EXTENDED_KEY_CODES[] = {
    {SDLK_UP, keys::SCAN_UP},          {SDLK_DOWN, keys::SCAN_DOWN},
    {SDLK_LEFT, keys::SCAN_LEFT},      {SDLK_RIGHT, keys::SCAN_RIGHT},
    {SDLK_HOME, keys::SCAN_HOME},      {SDLK_END, keys::SCAN_END},
    {SDLK_PAGEUP, keys::SCAN_PAGE_UP}, {SDLK_PAGEDOWN, keys::SCAN_PAGE_DOWN},
    {SDLK_INSERT, keys::SCAN_INSERT},  {SDLK_DELETE, keys::SCAN_DELETE},
    {SDLK_F1, keys::function(1)},      {SDLK_F2, keys::function(2)},
    {SDLK_F3, keys::function(3)},      {SDLK_F4, keys::function(4)},
    {SDLK_F5, keys::function(5)},      {SDLK_F6, keys::function(6)},
    {SDLK_F7, keys::function(7)},      {SDLK_F8, keys::function(8)},
    {SDLK_F9, keys::function(9)},      {SDLK_F10, keys::function(10)},
    {SDLK_F12, keys::function(12)},
};

// The keypad's navigation keys, which it is while NumLock is off, by the
// key's place. With NumLock on the same keys type digits, and those arrive
// as text.
struct KeypadKeyCode {
    SDL_Scancode code;
    std::uint8_t scan_code;
};
inline constexpr KeypadKeyCode KEYPAD_KEY_CODES[] = {
    {SDL_SCANCODE_KP_8, keys::SCAN_UP},      {SDL_SCANCODE_KP_2, keys::SCAN_DOWN},
    {SDL_SCANCODE_KP_4, keys::SCAN_LEFT},    {SDL_SCANCODE_KP_6, keys::SCAN_RIGHT},
    {SDL_SCANCODE_KP_7, keys::SCAN_HOME},    {SDL_SCANCODE_KP_1, keys::SCAN_END},
    {SDL_SCANCODE_KP_9, keys::SCAN_PAGE_UP}, {SDL_SCANCODE_KP_3, keys::SCAN_PAGE_DOWN},
    {SDL_SCANCODE_KP_0, keys::SCAN_INSERT},  {SDL_SCANCODE_KP_PERIOD, keys::SCAN_DELETE},
};

// The keystrokes of a text input event (UTF-8): one per printable ASCII
// character, in order; other characters give none.
std::vector<KeyString> keys_of_text(std::string_view utf8);

}  // namespace window
