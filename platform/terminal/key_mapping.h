#pragma once

#include <cstdint>
#include <cwchar>
#include <span>

#include "platform/core/key_string.h"

namespace terminal {

// What one key read from the terminal means to the program.
struct TerminalKey {
    enum class Kind {
        none,       // a key the program does not know: dropped
        keystroke,  // goes into the keyboard buffer
        redraw,     // the terminal changed size
    };
    Kind kind = Kind::none;
    KeyString key;
};

// Maps the result of ncurses' get_wch (`is_key_code`: it returned
// KEY_CODE_YES) to the PC's keystrokes: Enter 13, Esc 27, Backspace 8, Tab 9,
// printable ASCII and control characters their code; the cursor block,
// keypad and F1 to F12 as 0 and their PC scan code.
TerminalKey map_terminal_key(bool is_key_code, wint_t code);

// The PC's extended keys by the key code ncurses decodes them to; the
// keypad's corners, where the terminal sends them apart, as the keys they
// stand for.
struct ExtendedKeyCode {
    int code;
    std::uint8_t scan_code;
};
std::span<const ExtendedKeyCode> extended_key_codes();

}  // namespace terminal
