#pragma once

#include <memory>

#include "app/command_line.h"
#include "platform/core/clock.h"
#include "platform/core/screen.h"
#include "platform/window/open_window.h"

// Where the picture may go, and how the window opens.
struct ScreenRequest {
    ScreenChoice choice = ScreenChoice::window_else_terminal;
    window::WindowOptions window;
    // False when standard input is redirected.
    bool keys_from_terminal = true;
};

// The screen opened at the first select_screen. Without an option: a window
// on a real display, else the terminal on standard output, else an
// IllegalFunctionCall whose place says why neither ("no display: ..., no
// terminal: ..."). With --window or --terminal only that one; when it cannot
// be had, an IllegalFunctionCall whose place says why. Never null. The screen
// is paced on `clock`.
std::unique_ptr<Screen> open_chosen_screen(const ScreenRequest& request, Clock& clock);
