#include "platform/window/key_mapping.h"

#include <cstdint>

namespace window {

namespace {

template <class Table, class Code>
std::optional<std::uint8_t> scan_code_in(const Table& table, Code code) {
    for (const auto& row : table) {
        if (row.code == code) return row.scan_code;
    }
    return std::nullopt;
}

}  // namespace

KeyDownMeaning meaning_of_key_down(const SDL_Keysym& key, bool is_repeat) {
    const bool alt = (key.mod & KMOD_ALT) != 0;
    const bool ctrl = (key.mod & KMOD_CTRL) != 0;
    const bool enter = key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER;

    // A held host key toggles once, not at the key repeat's rate.
    if ((enter && alt) || key.sym == SDLK_F11) return {.toggles_fullscreen = !is_repeat, .key = {}};
    if (key.sym == SDLK_PRINTSCREEN) return {.saves_screenshot = !is_repeat, .key = {}};

    if (enter) return {.key = KeyString::ordinary(keys::ENTER)};
    if (key.sym == SDLK_ESCAPE) return {.key = KeyString::ordinary(keys::ESC)};
    if (key.sym == SDLK_BACKSPACE) return {.key = KeyString::ordinary(keys::BACKSPACE)};
    if (key.sym == SDLK_TAB) return {.key = KeyString::ordinary(keys::TAB)};
    // Ctrl+letter types a control character, which text input never reports.
    // With Alt as well it is left alone: AltGr can arrive as Ctrl+Alt, and its
    // character comes as text. A letter's SDL key code is its small letter.
    if (ctrl && !alt && key.sym >= SDLK_a && key.sym <= SDLK_z) {
        return {.key = KeyString::ordinary(*keys::control_of(static_cast<char32_t>(key.sym)))};
    }
    if (const auto scan = scan_code_in(EXTENDED_KEY_CODES, key.sym)) {
        return {.key = KeyString::extended(*scan)};
    }
    if ((key.mod & KMOD_NUM) == 0) {
        if (const auto scan = scan_code_in(KEYPAD_KEY_CODES, key.scancode)) {
            return {.key = KeyString::extended(*scan)};
        }
    }
    return {};
}

std::vector<KeyString> keys_of_text(std::string_view utf8) {
    std::vector<KeyString> typed;
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        // Every byte of a multi-byte character is 0x80 or above, so skipping
        // those skips the whole character.
        if (keys::is_printable(byte)) typed.push_back(KeyString::ordinary(byte));
    }
    return typed;
}

}  // namespace window
