#include "app/screen_choice.h"

#include "platform/terminal/open_terminal.h"
#include "platform/window/open_window.h"

std::unique_ptr<Screen> open_first_screen(bool keys_from_terminal) {
    if (auto window = window::open_window()) return window;
    return terminal::open_terminal(keys_from_terminal);
}
