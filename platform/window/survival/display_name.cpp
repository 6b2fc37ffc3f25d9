/*
 * Turns a video driver's name and the display variables into the words a message uses; the choice
 * itself reads only its arguments, and the environment is looked up separately.
 */
#include "platform/window/survival/display_name.h"

#include <SDL.h>

#include <cstdlib>

namespace window {

std::string display_named(std::string_view driver, const char* x_display,
                          const char* wayland_display) {
    // With DISPLAY null or empty, x11 falls through to the general wording at the end.
    if (driver == "x11" && x_display != nullptr && *x_display != '\0') {
        return std::string("the X display ") + x_display;
    }
    if (driver == "wayland") {
        const bool named = wayland_display != nullptr && *wayland_display != '\0';
        return std::string("the Wayland display ") + (named ? wayland_display : "wayland-0");
    }
    if (driver == "kmsdrm") return "the console's display";
    return "the display";
}

std::string current_display_name() {
    // Only SDL's own record: safe on a connection that is gone.
    const char* driver = SDL_GetCurrentVideoDriver();
    // A string_view must not be built from null, which SDL returns while no video driver is
    // initialised.
    return display_named(driver != nullptr ? driver : "", std::getenv("DISPLAY"),
                         std::getenv("WAYLAND_DISPLAY"));
}

}  // namespace window
