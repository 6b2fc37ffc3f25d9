#include "platform/window/key_mapping.h"

#include <cstdint>

namespace window {

namespace {

std::optional<std::uint8_t> extended_scan_code(SDL_Keycode sym) {
    switch (sym) {
        case SDLK_UP:
            return keys::SCAN_UP;
        case SDLK_DOWN:
            return keys::SCAN_DOWN;
        case SDLK_LEFT:
            return keys::SCAN_LEFT;
        case SDLK_RIGHT:
            return keys::SCAN_RIGHT;
        case SDLK_HOME:
            return keys::SCAN_HOME;
        case SDLK_END:
            return keys::SCAN_END;
        case SDLK_PAGEUP:
            return keys::SCAN_PAGE_UP;
        case SDLK_PAGEDOWN:
            return keys::SCAN_PAGE_DOWN;
        case SDLK_INSERT:
            return keys::SCAN_INSERT;
        case SDLK_DELETE:
            return keys::SCAN_DELETE;
        case SDLK_F12:
            return keys::SCAN_F12;
        default:
            break;
    }
    if (sym >= SDLK_F1 && sym <= SDLK_F10)
        return static_cast<std::uint8_t>(keys::SCAN_F1 + (sym - SDLK_F1));
    return std::nullopt;
}

// The keypad's navigation keys, which it is while NumLock is off. With
// NumLock on the same keys type digits, and those arrive as text.
std::optional<std::uint8_t> keypad_scan_code(SDL_Scancode scancode) {
    switch (scancode) {
        case SDL_SCANCODE_KP_8:
            return keys::SCAN_UP;
        case SDL_SCANCODE_KP_2:
            return keys::SCAN_DOWN;
        case SDL_SCANCODE_KP_4:
            return keys::SCAN_LEFT;
        case SDL_SCANCODE_KP_6:
            return keys::SCAN_RIGHT;
        case SDL_SCANCODE_KP_7:
            return keys::SCAN_HOME;
        case SDL_SCANCODE_KP_1:
            return keys::SCAN_END;
        case SDL_SCANCODE_KP_9:
            return keys::SCAN_PAGE_UP;
        case SDL_SCANCODE_KP_3:
            return keys::SCAN_PAGE_DOWN;
        case SDL_SCANCODE_KP_0:
            return keys::SCAN_INSERT;
        case SDL_SCANCODE_KP_PERIOD:
            return keys::SCAN_DELETE;
        default:
            return std::nullopt;
    }
}

}  // namespace

KeyDownMeaning meaning_of_key_down(const SDL_Keysym& key, bool is_repeat) {
    const bool alt = (key.mod & KMOD_ALT) != 0;
    const bool ctrl = (key.mod & KMOD_CTRL) != 0;
    const bool enter = key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER;

    // A held host key toggles once, not at the key repeat's rate.
    if ((enter && alt) || key.sym == SDLK_F11) return {.toggles_fullscreen = !is_repeat, .key = {}};

    if (enter) return {.key = KeyString::ordinary(keys::ENTER)};
    if (key.sym == SDLK_ESCAPE) return {.key = KeyString::ordinary(keys::ESC)};
    if (key.sym == SDLK_BACKSPACE) return {.key = KeyString::ordinary(keys::BACKSPACE)};
    if (key.sym == SDLK_TAB) return {.key = KeyString::ordinary(keys::TAB)};
    // Ctrl+letter types a control character, which text input never reports.
    // With Alt as well it is left alone: AltGr can arrive as Ctrl+Alt, and its
    // character comes as text.
    if (ctrl && !alt && key.sym >= SDLK_a && key.sym <= SDLK_z) {
        return {.key = KeyString::ordinary(static_cast<std::uint8_t>(key.sym - SDLK_a + 1))};
    }
    if (const auto scan = extended_scan_code(key.sym)) return {.key = KeyString::extended(*scan)};
    if ((key.mod & KMOD_NUM) == 0) {
        if (const auto scan = keypad_scan_code(key.scancode))
            return {.key = KeyString::extended(*scan)};
    }
    return {};
}

std::vector<KeyString> keys_of_text(std::string_view utf8) {
    constexpr unsigned char FIRST_PRINTABLE = 0x20;
    constexpr unsigned char LAST_PRINTABLE = 0x7E;
    std::vector<KeyString> typed;
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        // Every byte of a multi-byte character is 0x80 or above, so skipping
        // those skips the whole character.
        if (byte >= FIRST_PRINTABLE && byte <= LAST_PRINTABLE)
            typed.push_back(KeyString::ordinary(byte));
    }
    return typed;
}

}  // namespace window
