#pragma once

#include <cwchar>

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

}  // namespace terminal
