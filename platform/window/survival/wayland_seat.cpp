#include "platform/window/survival/wayland_seat.h"

#include <wayland-client.h>

#include <cstring>

#include "platform/window/survival/wayland_connection.h"

namespace window {

namespace {

void on_global(void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
    if (std::strcmp(interface, wl_seat_interface.name) == 0) *static_cast<bool*>(data) = true;
}

void on_global_remove(void*, wl_registry*, uint32_t) {}

constexpr wl_registry_listener REGISTRY_LISTENER = {on_global, on_global_remove};

}  // namespace

WaylandSeat probe_wayland_seat() {
    // Nothing to connect to, which Wayland's library would print a line
    // about.
    if (!wayland_socket_path()) return WaylandSeat::no_compositor;
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) return WaylandSeat::no_compositor;
    bool seat = false;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &REGISTRY_LISTENER, &seat);
    // The globals there are now arrive before the round trip's answer.
    const bool answered = wl_display_roundtrip(display) >= 0;
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    if (!answered) return WaylandSeat::no_compositor;
    return seat ? WaylandSeat::present : WaylandSeat::none;
}

}  // namespace window
