#include "platform/window/survival/session_bus.h"

#include <sys/stat.h>

#include <cstdlib>
#include <string>

namespace window {

namespace {

// The user's bus that the message-bus library finds by itself.
bool user_bus_exists() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || *runtime == '\0') return false;
    struct stat found {};
    return stat((std::string(runtime) + "/bus").c_str(), &found) == 0 && S_ISSOCK(found.st_mode);
}

}  // namespace

void forbid_session_bus_launch() {
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr || user_bus_exists()) return;
    // An address of no known kind: connecting fails at once, and nothing is
    // started.
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
}

}  // namespace window
