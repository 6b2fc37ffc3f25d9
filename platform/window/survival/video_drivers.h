#pragma once

#include <functional>
#include <string>
#include <vector>

namespace window {

// The video drivers SDL is to try, in order. `user_choice` is
// SDL_VIDEODRIVER as the user set it (null or empty when unset), a
// comma-separated list taken as it stands. Without one, only the drivers
// that can have a display here: x11 when `x_display`, wayland when
// `wayland_display`, then kmsdrm; so SDL never settles for its offscreen
// driver, and Wayland's library does not complain over the terminal when
// there is no Wayland session. Either way wayland is left out when
// `wayland_usable`, asked only then, says its compositor cannot have a
// window.
std::vector<std::string> video_drivers_to_try(const char* user_choice, bool x_display,
                                              bool wayland_display,
                                              const std::function<bool()>& wayland_usable);

// The drivers as SDL's hint lists them.
std::string joined(const std::vector<std::string>& drivers);

}  // namespace window
