#pragma once

#include <SDL.h>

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
    std::optional<KeyString> key;
};

KeyDownMeaning meaning_of_key_down(const SDL_Keysym& key, bool is_repeat);

// The keystrokes of a text input event (UTF-8): one per printable ASCII
// character, in order; other characters give none.
std::vector<KeyString> keys_of_text(std::string_view utf8);

}  // namespace window
