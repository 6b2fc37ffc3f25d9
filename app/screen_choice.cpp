#include "app/screen_choice.h"

#include <unistd.h>

#include <cstdlib>

#include "platform/core/illegal_function_call.h"
#include "platform/terminal/open_terminal.h"

namespace {

std::unique_ptr<Screen> window_only(const ScreenRequest& request) {
    window::WindowOpening window = window::open_window(request.window);
    if (window.screen) return std::move(window.screen);
    if (!window.failure.empty()) {
        throw IllegalFunctionCall("in select_screen: no window: " + window.failure);
    }
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
        throw IllegalFunctionCall(
            "in select_screen: no window: no display (neither DISPLAY nor WAYLAND_DISPLAY is set)");
    }
    throw IllegalFunctionCall("in select_screen: no window: the display cannot be opened");
}

std::unique_ptr<Screen> terminal_only(const ScreenRequest& request) {
    if (isatty(STDOUT_FILENO) != 1) {
        throw IllegalFunctionCall("in select_screen: no terminal: standard output is not one");
    }
    if (auto terminal = terminal::open_terminal(request.keys_from_terminal)) return terminal;
    throw IllegalFunctionCall("in select_screen: no terminal: it cannot place the cursor");
}

}  // namespace

std::unique_ptr<Screen> open_chosen_screen(const ScreenRequest& request) {
    switch (request.choice) {
        case ScreenChoice::window_only:
            return window_only(request);
        case ScreenChoice::terminal_only:
            return terminal_only(request);
        case ScreenChoice::window_else_terminal:
            break;
    }
    window::WindowOpening window = window::open_window(request.window);
    if (window.screen) return std::move(window.screen);
    if (auto terminal = terminal::open_terminal(request.keys_from_terminal)) return terminal;
    // A display that is there but gave no window says why; without one
    // there is simply no display.
    if (!window.failure.empty()) {
        throw IllegalFunctionCall("in select_screen: no display: " + window.failure);
    }
    return nullptr;
}
