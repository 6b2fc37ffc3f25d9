#pragma once

namespace window {

enum class WaylandSeat {
    // No compositor answers where SDL would connect.
    no_compositor,
    // A compositor without a seat: no keyboard or pointer can ever reach a
    // window on it (a headless compositor), and SDL's video start crashes
    // on one.
    none,
    present,
};

// Asks the compositor that SDL would connect to (WAYLAND_DISPLAY, else
// wayland-0) whether it offers a seat, on a connection of its own that is
// closed again: one round trip. No compositor, and nothing printed, where
// the socket cannot be named (see wayland_socket_path). Not for a connection handed over in
// WAYLAND_SOCKET, which can be taken only once: that one is SDL's.
WaylandSeat probe_wayland_seat();

}  // namespace window
