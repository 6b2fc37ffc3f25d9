#include "platform/terminal/key_mapping.h"

#include "platform/terminal/ncurses_api.h"

namespace terminal {

namespace {

constexpr std::uint8_t DELETE_CHARACTER = 127;

TerminalKey keystroke(KeyString key) {
    return {TerminalKey::Kind::keystroke, key};
}

// The PC scan codes of the extended keys ncurses decodes.
std::uint8_t scan_code(wint_t code) {
    switch (code) {
        case KEY_UP:
            return keys::SCAN_UP;
        case KEY_DOWN:
            return keys::SCAN_DOWN;
        case KEY_LEFT:
            return keys::SCAN_LEFT;
        case KEY_RIGHT:
            return keys::SCAN_RIGHT;
        case KEY_HOME:
        case KEY_A1:
            return keys::SCAN_HOME;
        case KEY_END:
        case KEY_C1:
            return keys::SCAN_END;
        case KEY_PPAGE:
        case KEY_A3:
            return keys::SCAN_PAGE_UP;
        case KEY_NPAGE:
        case KEY_C3:
            return keys::SCAN_PAGE_DOWN;
        case KEY_IC:
            return keys::SCAN_INSERT;
        case KEY_DC:
            return keys::SCAN_DELETE;
        case KEY_F(11):
            return keys::SCAN_F11;
        case KEY_F(12):
            return keys::SCAN_F12;
        default:
            break;
    }
    if (code >= static_cast<wint_t>(KEY_F(1)) && code <= static_cast<wint_t>(KEY_F(10))) {
        return static_cast<std::uint8_t>(keys::SCAN_F1 + (code - static_cast<wint_t>(KEY_F(1))));
    }
    return 0;
}

}  // namespace

TerminalKey map_terminal_key(bool is_key_code, wint_t code) {
    if (is_key_code) {
        switch (code) {
            case KEY_RESIZE:
                return {TerminalKey::Kind::redraw, {}};
            case KEY_ENTER:
                return keystroke(KeyString::ordinary(keys::ENTER));
            case KEY_BACKSPACE:
                return keystroke(KeyString::ordinary(keys::BACKSPACE));
            default:
                break;
        }
        const std::uint8_t scan = scan_code(code);
        if (scan == 0) return {};
        return keystroke(KeyString::extended(scan));
    }
    // Terminals send DEL for the Backspace key.
    if (code == DELETE_CHARACTER) return keystroke(KeyString::ordinary(keys::BACKSPACE));
    // NUL (Ctrl+@, Ctrl+Space) is an extended key on a PC that the program
    // has no use for; characters beyond ASCII have no PC code here.
    if (code == 0 || code > DELETE_CHARACTER) return {};
    return keystroke(KeyString::ordinary(static_cast<std::uint8_t>(code)));
}

}  // namespace terminal
