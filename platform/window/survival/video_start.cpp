#include "platform/window/survival/video_start.h"

#include <SDL.h>
#include <strings.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "platform/window/survival/decoration_plugins.h"
#include "platform/window/survival/gl_probe.h"
#include "platform/window/survival/video_drivers.h"
#include "platform/window/survival/wayland_connection.h"
#include "platform/window/survival/wayland_seat.h"

namespace window {

namespace {

// A real GPU's first context can take a while; past this, software it is.
constexpr std::chrono::milliseconds GL_PROBE_TIMEOUT{3000};

bool set(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

bool wayland_can_have_a_window() {
    // A connection handed over can be taken once only, and is SDL's.
    if (set("WAYLAND_SOCKET")) return true;
    return probe_wayland_seat() != WaylandSeat::none;
}

}  // namespace

VideoStart prepare_video_start() {
    const auto drivers = video_drivers_to_try(std::getenv("SDL_VIDEODRIVER"), set("DISPLAY"),
                                              set("WAYLAND_DISPLAY"), wayland_can_have_a_window);
    if (drivers.empty()) return {};
    // Over the user's SDL_VIDEODRIVER too, which is on the list as it was
    // but for a compositor that cannot have a window.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, joined(drivers).c_str(), SDL_HINT_OVERRIDE);
    const bool wayland_tried = std::any_of(drivers.begin(), drivers.end(), [](const auto& name) {
        return strcasecmp(name.c_str(), "wayland") == 0;
    });
    if (wayland_tried && !decoration_plugin_found(std::getenv("LIBDECOR_PLUGIN_DIR"),
                                                  SPINDLES_LIBDECOR_PLUGIN_DIR)) {
        SDL_SetHint(SDL_HINT_VIDEO_WAYLAND_ALLOW_LIBDECOR, "0");
    }
    VideoStart start;
    start.any_driver = true;
    const std::string& first = drivers.front();
    if (strcasecmp(first.c_str(), "x11") == 0 && !set("SDL_RENDER_DRIVER")) {
        start.x11_gl_renderer = probe_x11_gl_renderer(GL_PROBE_TIMEOUT);
    }
    if (strcasecmp(first.c_str(), "wayland") == 0) {
        start.wayland_connection = hand_wayland_connection_to_sdl();
    }
    return start;
}

}  // namespace window
