#include "app/screen_choice.h"

#include <variant>

#include "app/no_window_place.h"
#include "platform/core/illegal_function_call.h"
#include "platform/terminal/open_terminal.h"

namespace {

std::unique_ptr<Screen> window_only(const ScreenRequest& request, Clock& clock) {
    window::WindowOpening window = window::open_window(request.window, clock);
    if (auto* screen = std::get_if<std::unique_ptr<Screen>>(&window)) return std::move(*screen);
    throw IllegalFunctionCall(place_for_no_window(std::get<window::NoWindow>(window)));
}

std::unique_ptr<Screen> terminal_only(const ScreenRequest& request, Clock& clock) {
    terminal::TerminalOpening terminal = terminal::open_terminal(request.keys_from_terminal, clock);
    if (auto* screen = std::get_if<std::unique_ptr<Screen>>(&terminal)) return std::move(*screen);
    throw IllegalFunctionCall(place_for_no_terminal(std::get<terminal::NoTerminal>(terminal)));
}

}  // namespace

std::unique_ptr<Screen> open_chosen_screen(const ScreenRequest& request, Clock& clock) {
    switch (request.choice) {
        case ScreenChoice::window_only:
            return window_only(request, clock);
        case ScreenChoice::terminal_only:
            return terminal_only(request, clock);
        case ScreenChoice::window_else_terminal:
            break;
    }
    window::WindowOpening window = window::open_window(request.window, clock);
    if (auto* screen = std::get_if<std::unique_ptr<Screen>>(&window)) return std::move(*screen);
    const auto& none = std::get<window::NoWindow>(window);
    if (const auto place = place_before_the_terminal(none)) throw IllegalFunctionCall(*place);
    terminal::TerminalOpening terminal = terminal::open_terminal(request.keys_from_terminal, clock);
    if (auto* screen = std::get_if<std::unique_ptr<Screen>>(&terminal)) return std::move(*screen);
    throw IllegalFunctionCall(
        place_without_any_screen(none, std::get<terminal::NoTerminal>(terminal)));
}
