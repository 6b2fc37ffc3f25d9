#include "platform/browser/key_mapping.h"

namespace browser {

namespace {

template <class Table>
const auto* row_named(const Table& table, std::string_view name) {
    for (const auto& row : table) {
        if (row.name == name) return &row;
    }
    return static_cast<decltype(&table[0])>(nullptr);
}

}  // namespace

KeyDownMeaning meaning_of_key_down(const KeyDown& event) {
    KeyDownMeaning meaning;
    // AltGr can arrive as Ctrl+Alt: that is a character, not a shortcut.
    const bool shortcut = event.meta || (event.ctrl && !event.alt);
    if (event.key == "Enter" && event.alt) {
        // A held host key toggles once, not at the key repeat's rate.
        meaning.toggles_fullscreen = !event.repeat;
        meaning.prevent_default = true;
        return meaning;
    }
    if (const auto* row = row_named(ORDINARY_KEY_NAMES, event.key)) {
        meaning.key = KeyString::ordinary(row->character);
    } else if (const auto* extended = row_named(EXTENDED_KEY_NAMES, event.key)) {
        meaning.key = KeyString::extended(extended->scan_code);
    } else if (event.key.size() == 1) {
        // A printable ASCII character is one byte; other characters are
        // longer in UTF-8, or name a key that types nothing.
        const auto byte = static_cast<unsigned char>(event.key[0]);
        // Ctrl+letter types a control character. With Alt as well it is left
        // alone: AltGr can arrive as Ctrl+Alt with its own character.
        const auto control = event.ctrl && !event.alt ? keys::control_of(byte) : std::nullopt;
        if (control) {
            meaning.key = KeyString::ordinary(*control);
        } else if (keys::is_printable(byte) && !shortcut) {
            meaning.key = KeyString::ordinary(byte);
        }
    }
    meaning.prevent_default = meaning.key.has_value() && !shortcut;
    return meaning;
}

}  // namespace browser
