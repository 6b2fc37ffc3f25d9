#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/core/key_string.h"

namespace browser {

// What a keydown event of the page means, from its `key` value (which follows
// the keyboard layout, Shift and NumLock) and its modifiers.
struct KeyDown {
    std::string_view key;
    bool ctrl = false;
    bool alt = false;
    bool meta = false;
    bool repeat = false;
};

struct KeyDownMeaning {
    // Alt+Enter: the page's own fullscreen key, never a keystroke.
    bool toggles_fullscreen = false;
    std::optional<KeyString> key;
    // The browser must not act on the event itself (scroll, move the focus,
    // open a menu). Keys held with Ctrl or Meta stay the browser's shortcuts
    // even where they also type a control character.
    bool prevent_default = false;
};

KeyDownMeaning meaning_of_key_down(const KeyDown& event);

// The PC's extended keys by the browser's key value, the same scan codes as
// the window's table. F11 is not among them: it is the browser's own
// fullscreen key. The keypad's navigation keys with NumLock off report these
// same values.
struct ExtendedKeyName {
    std::string_view name;
    std::uint8_t scan_code;
};
inline constexpr ExtendedKeyName EXTENDED_KEY_NAMES[] = {
    {"ArrowUp", keys::SCAN_UP},     {"ArrowDown", keys::SCAN_DOWN},
    {"ArrowLeft", keys::SCAN_LEFT}, {"ArrowRight", keys::SCAN_RIGHT},
    {"Home", keys::SCAN_HOME},      {"End", keys::SCAN_END},
    {"PageUp", keys::SCAN_PAGE_UP}, {"PageDown", keys::SCAN_PAGE_DOWN},
    {"Insert", keys::SCAN_INSERT},  {"Delete", keys::SCAN_DELETE},
    {"F1", keys::function(1)},      {"F2", keys::function(2)},
    {"F3", keys::function(3)},      {"F4", keys::function(4)},
    {"F5", keys::function(5)},      {"F6", keys::function(6)},
    {"F7", keys::function(7)},      {"F8", keys::function(8)},
    {"F9", keys::function(9)},      {"F10", keys::function(10)},
    {"F12", keys::function(12)},
};

// The ordinary keys by key value that are not printable characters.
struct OrdinaryKeyName {
    std::string_view name;
    std::uint8_t character;
};
inline constexpr OrdinaryKeyName ORDINARY_KEY_NAMES[] = {
    {"Enter", keys::ENTER},
    {"Escape", keys::ESC},
    {"Backspace", keys::BACKSPACE},
    {"Tab", keys::TAB},
};

}  // namespace browser
