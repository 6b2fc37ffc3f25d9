/*
 * Gives null without trying to open a screen when standard output is no terminal.
 */
#include <unistd.h>

#include "platform/host/screen_choice.h"
#include "platform/terminal/terminal_screen.h"

std::unique_ptr<Screen> open_terminal(bool keys_from_terminal) {
    if (isatty(STDOUT_FILENO) != 1) return nullptr;
    return TerminalScreen::open(keys_from_terminal);
}
