#include "platform/window/session_bus.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace window {
namespace {

// The environment variables the bus library looks at, restored afterwards.
class BusEnvironment : public testing::Test {
  protected:
    void SetUp() override {
        for (const char* name : NAMES) {
            const char* value = std::getenv(name);
            saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(name);
        }
        char folder[] = "/tmp/spindles-bus-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        runtime_dir_ = folder;
    }
    void TearDown() override {
        if (bus_ >= 0) close(bus_);
        std::filesystem::remove_all(runtime_dir_);
        for (const auto& [name, value] : saved_) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
    }

    // A listening socket where the user's bus would be.
    void make_user_bus() {
        bus_ = socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(bus_, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = runtime_dir_ + "/bus";
        path.copy(address.sun_path, sizeof(address.sun_path) - 1);
        ASSERT_EQ(bind(bus_, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    }

    static std::optional<std::string> address() {
        const char* value = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        return value ? std::optional<std::string>(value) : std::nullopt;
    }

    static constexpr const char* NAMES[] = {"DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"};
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
    std::string runtime_dir_;
    int bus_ = -1;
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
    EXPECT_EQ(address(), std::nullopt);
}

TEST_F(BusEnvironment, AnAddressGivenStays) {
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/run/user/1000/bus", 1);
    forbid_session_bus_launch();
    EXPECT_EQ(address(), "unix:path=/run/user/1000/bus");
}

}  // namespace
}  // namespace window
