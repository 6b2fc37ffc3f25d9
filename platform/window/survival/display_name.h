#pragma once

#include <string>
#include <string_view>

namespace window {

// How a message names the display that SDL's video driver `driver` runs
// on, from the environment's DISPLAY and WAYLAND_DISPLAY (null when unset):
// "the X display :0", "the Wayland display wayland-1" (wayland-0 when unset,
// as the Wayland library itself takes), "the console's display" for KMS,
// "the display" for anything else.
std::string display_named(std::string_view driver, const char* x_display,
                          const char* wayland_display);

// The same for the driver SDL runs on now.
std::string current_display_name();

}  // namespace window
