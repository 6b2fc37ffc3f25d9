/*
 * Finds the Wayland socket from the environment, connects to it and passes the descriptor on in
 * WAYLAND_SOCKET, so that the number is known before SDL starts. The first two functions work
 * later, on a window that exists: one gets its connection from SDL, the other asks that connection
 * for its error.
 */
#include "platform/window/survival/wayland_connection.h"

#include <SDL_syswm.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <wayland-client-core.h>

#include <cstdlib>
#include <string>

namespace window {

wl_display* wayland_connection_of(SDL_Window* window) {
    SDL_SysWMinfo info;
    // SDL compares this version with its own before it fills the struct, so it must be set before
    // the call.
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE) return nullptr;
    if (info.subsystem != SDL_SYSWM_WAYLAND) return nullptr;
    return info.info.wl.display;
}

bool wayland_connection_failed(wl_display* connection) {
    // Set for good once a read or a write on the connection failed.
    return wl_display_get_error(connection) != 0;
}

std::optional<std::string> wayland_socket_path() {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    if (name == nullptr || *name == '\0') name = "wayland-0";
    if (name[0] == '/') return name;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || runtime[0] != '/') return std::nullopt;
    return std::string(runtime) + "/" + name;
}

int hand_wayland_connection_to_sdl() {
    if (const char* handed = std::getenv("WAYLAND_SOCKET"); handed != nullptr) {
        char* end = nullptr;
        const long fd = std::strtol(handed, &end, 10);
        // The whole string must be a number: "7" gives 7, while "7x" and "-1" give -1. A bad value
        // does not fall back to a new connection.
        return end != handed && *end == '\0' && fd >= 0 && fd <= 65535 ? static_cast<int>(fd) : -1;
    }
    const auto found = wayland_socket_path();
    if (!found) return -1;
    const std::string& path = *found;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A path exactly as long as the array is refused too, so the zeroed address keeps a null at
    // its end.
    if (path.size() >= sizeof(address.sun_path)) return -1;
    path.copy(address.sun_path, sizeof(address.sun_path) - 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        close(fd);
        return -1;
    }
    // Wayland's library takes it from here, and closes it on exec itself.
    setenv("WAYLAND_SOCKET", std::to_string(fd).c_str(), 1);
    return fd;
}

}  // namespace window
