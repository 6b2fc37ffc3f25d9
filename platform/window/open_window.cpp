/*
 * Passes the result of WindowScreen::open straight to the caller, who owns it.
 */
#include "platform/host/screen_choice.h"
#include "platform/window/window_screen.h"

std::unique_ptr<Screen> open_window() {
    return window::WindowScreen::open();
}
