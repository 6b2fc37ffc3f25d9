#include "platform/window/wayland_connection.h"

#include <SDL_syswm.h>
#include <wayland-client-core.h>

namespace window {

wl_display* wayland_connection_of(SDL_Window* window) {
    SDL_SysWMinfo info;
    // SDL reads the version to know the struct's layout, so it must be filled in before the call.
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE) return nullptr;
    if (info.subsystem != SDL_SYSWM_WAYLAND) return nullptr;
    return info.info.wl.display;
}

bool wayland_connection_failed(wl_display* connection) {
    // Set for good once a read or a write on the connection failed.
    return wl_display_get_error(connection) != 0;
}

}  // namespace window
