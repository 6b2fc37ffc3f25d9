/*
 * Checks what forbid_session_bus_launch() leaves in DBUS_SESSION_BUS_ADDRESS: an address already
 * given stays, a socket named "bus" in the runtime folder leaves the variable unset, and otherwise
 * it becomes "disabled:". Each test arranges the environment first, then makes the call and reads
 * the variable back.
 */
#include "platform/window/survival/session_bus.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "tests/support/listening_socket.h"
#include "tests/support/saved_environment.h"
#include "tests/support/scratch_folder.h"

namespace window {
namespace {

// The environment variables the bus library looks at, restored afterwards.
class BusEnvironment : public testing::Test {
  protected:
    // A listening socket where the user's bus would be.
    void make_user_bus() {
        bus_ = std::make_unique<ListeningSocket>(runtime_dir_ + "/bus");
        // A failed ASSERT returns from this helper only; the calling test goes on.
        ASSERT_GE(bus_->fd(), 0);
    }

    // Tells an unset variable (nullopt) from one set to an empty string.
    static std::optional<std::string> address() {
        const char* value = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        return value ? std::optional<std::string>(value) : std::nullopt;
    }

    SavedEnvironment environment_{"DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"};
    // Declared before runtime_dir_, whose initialiser reads it; members are initialised in order
    // of declaration.
    ScratchFolder runtime_folder_;
    const std::string runtime_dir_ = runtime_folder_.string();
    std::unique_ptr<ListeningSocket> bus_;
};

TEST_F(BusEnvironment, NoBusKnownIsDeclaredAbsent) {
    forbid_session_bus_launch();
    EXPECT_EQ(address(), "disabled:");
}

TEST_F(BusEnvironment, RuntimeFolderWithoutABusIsDeclaredAbsent) {
    setenv("XDG_RUNTIME_DIR", runtime_dir_.c_str(), 1);
    forbid_session_bus_launch();
    EXPECT_EQ(address(), "disabled:");
}

TEST_F(BusEnvironment, TheUsersBusIsLeftToBeFound) {
    setenv("XDG_RUNTIME_DIR", runtime_dir_.c_str(), 1);
    make_user_bus();
    forbid_session_bus_launch();
    // Still unset, not "disabled:", which would keep the library from looking for the socket.
    EXPECT_EQ(address(), std::nullopt);
}

TEST_F(BusEnvironment, AnAddressGivenStays) {
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/run/user/1000/bus", 1);
    forbid_session_bus_launch();
    EXPECT_EQ(address(), "unix:path=/run/user/1000/bus");
}

}  // namespace
}  // namespace window
