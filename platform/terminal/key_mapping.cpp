#include "platform/terminal/key_mapping.h"

#include "platform/terminal/ncurses_api.h"

namespace terminal {

namespace {

constexpr std::uint8_t DELETE_CHARACTER = 127;

TerminalKey keystroke(KeyString key) {
    return {TerminalKey::Kind::keystroke, key};
}

constexpr ExtendedKeyCode EXTENDED_KEY_CODES[] = {
    {KEY_UP, keys::SCAN_UP},           {KEY_DOWN, keys::SCAN_DOWN},
    {KEY_LEFT, keys::SCAN_LEFT},       {KEY_RIGHT, keys::SCAN_RIGHT},
    {KEY_HOME, keys::SCAN_HOME},       {KEY_A1, keys::SCAN_HOME},
    {KEY_END, keys::SCAN_END},         {KEY_C1, keys::SCAN_END},
    {KEY_PPAGE, keys::SCAN_PAGE_UP},   {KEY_A3, keys::SCAN_PAGE_UP},
    {KEY_NPAGE, keys::SCAN_PAGE_DOWN}, {KEY_C3, keys::SCAN_PAGE_DOWN},
    {KEY_IC, keys::SCAN_INSERT},       {KEY_DC, keys::SCAN_DELETE},
    {KEY_F(1), keys::function(1)},     {KEY_F(2), keys::function(2)},
    {KEY_F(3), keys::function(3)},     {KEY_F(4), keys::function(4)},
    {KEY_F(5), keys::function(5)},     {KEY_F(6), keys::function(6)},
    {KEY_F(7), keys::function(7)},     {KEY_F(8), keys::function(8)},
    {KEY_F(9), keys::function(9)},     {KEY_F(10), keys::function(10)},
    {KEY_F(11), keys::function(11)},   {KEY_F(12), keys::function(12)},
};

// The PC scan code of an extended key ncurses decodes; 0 for none.
std::uint8_t scan_code(wint_t code) {
    for (const auto& row : EXTENDED_KEY_CODES) {
        if (static_cast<wint_t>(row.code) == code) return row.scan_code;
    }
    return 0;
}

}  // namespace

std::span<const ExtendedKeyCode> extended_key_codes() {
    return EXTENDED_KEY_CODES;
}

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
