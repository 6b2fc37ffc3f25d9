#pragma once

namespace window {

// Where no session message bus is known (no DBUS_SESSION_BUS_ADDRESS, no
// $XDG_RUNTIME_DIR/bus), SDL's message-bus client would start one for the X
// display, a daemon that outlives the program. The window needs no service
// of that bus (input methods, screensaver inhibition: there is none on a bus
// nobody started), so the bus is then declared absent for this process.
// Call before SDL's video starts.
void forbid_session_bus_launch();

}  // namespace window
