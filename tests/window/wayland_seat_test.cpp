#include "platform/window/survival/wayland_seat.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>
#include <wayland-server.h>

#include <atomic>
#include <string>
#include <thread>

#include "platform/window/survival/wayland_connection.h"
#include "tests/support/forked_child.h"
#include "tests/support/listening_socket.h"
#include "tests/support/saved_environment.h"
#include "tests/support/scratch_folder.h"

namespace window {
namespace {

// A compositor of the test's own, served from a thread: it offers a seat
// or not, and nothing else.
class FakeCompositor {
  public:
    // Socket and seat are set up before the thread starts, so the first client served already
    // finds the seat, and the two threads do not use the display at once. If no socket could be
    // added, name_ stays empty and connect_to reports it.
    explicit FakeCompositor(bool with_seat) : display_(wl_display_create()) {
        const char* socket = wl_display_add_socket_auto(display_);
        if (socket != nullptr) name_ = socket;
        if (with_seat) wl_global_create(display_, &wl_seat_interface, 1, nullptr, bind_seat);
        serving_ = std::thread([this] {
            wl_event_loop* loop = wl_display_get_event_loop(display_);
            // Each turn sends the replies queued by the one before, then waits at most 10 ms for
            // events, so stop_ is noticed soon even when no client is talking.
            while (!stop_) {
                wl_display_flush_clients(display_);
                wl_event_loop_dispatch(loop, 10);
            }
        });
    }
    ~FakeCompositor() {
        stop_ = true;
        // The loop uses the display until the thread ends, so the join has to come before the
        // destroy.
        serving_.join();
        wl_display_destroy(display_);
    }
    FakeCompositor(const FakeCompositor&) = delete;
    FakeCompositor& operator=(const FakeCompositor&) = delete;

    const std::string& name() const { return name_; }

  private:
    static void bind_seat(wl_client* client, void*, uint32_t version, uint32_t id) {
        wl_resource_create(client, &wl_seat_interface, static_cast<int>(version), id);
    }

    wl_display* display_;
    std::string name_;
    std::atomic<bool> stop_{false};
    std::thread serving_;
};

// A runtime folder of the test's own, with WAYLAND_DISPLAY and
// XDG_RUNTIME_DIR pointing into it; both restored afterwards.
class WaylandSeatProbe : public testing::Test {
  protected:
    void SetUp() override { setenv("XDG_RUNTIME_DIR", runtime_dir_.c_str(), 1); }

    static void connect_to(const std::string& name) {
        ASSERT_FALSE(name.empty()) << "the compositor has no socket";
        setenv("WAYLAND_DISPLAY", name.c_str(), 1);
    }

    // libwayland's client prefers a descriptor named in WAYLAND_SOCKET to any display name, so
    // that variable matters here as well.
    SavedEnvironment environment_{"WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "WAYLAND_SOCKET"};
    ScratchFolder runtime_folder_;
    const std::string runtime_dir_ = runtime_folder_.string();
};

TEST_F(WaylandSeatProbe, FindsTheSeatOffered) {
    SKIP_WHERE_A_STARTED_THREAD_NEVER_RUNS();
    FakeCompositor compositor(true);
    connect_to(compositor.name());
    EXPECT_EQ(probe_wayland_seat(), WaylandSeat::present);
}

TEST_F(WaylandSeatProbe, FindsNoneWhereNoneIsOffered) {
    SKIP_WHERE_A_STARTED_THREAD_NEVER_RUNS();
    FakeCompositor compositor(false);
    connect_to(compositor.name());
    EXPECT_EQ(probe_wayland_seat(), WaylandSeat::none);
}

TEST_F(WaylandSeatProbe, NoCompositorListening) {
    connect_to("wayland-nobody");
    EXPECT_EQ(probe_wayland_seat(), WaylandSeat::no_compositor);
}

TEST_F(WaylandSeatProbe, ACompositorThatHangsUpIsNoCompositor) {
    SKIP_WHERE_A_STARTED_THREAD_NEVER_RUNS();
    // Not "no seat": SDL, trying on its own, finds out as well.
    const ListeningSocket listener(runtime_dir_ + "/wayland-hangs-up");
    ASSERT_GE(listener.fd(), 0);
    std::thread hang_up([fd = listener.fd()] {
        // Takes one connection and closes it unanswered: the client gets through to a socket but
        // never hears from a compositor.
        const int client = accept(fd, nullptr, nullptr);
        if (client >= 0) close(client);
    });
    connect_to("wayland-hangs-up");
    EXPECT_EQ(probe_wayland_seat(), WaylandSeat::no_compositor);
    // Joined while listener still exists, since the thread uses its descriptor.
    hang_up.join();
}

// Without a runtime folder that is a path from the root, a name that is
// not one cannot be found: no compositor, and none of the complaint that
// Wayland's library would print over the terminal the window opens from.
TEST_F(WaylandSeatProbe, NoSocketToNameIsNoCompositorAndSaysNothing) {
    const struct {
        const char* name;
        const char* runtime_dir;  // null: unset
    } rows[] = {
        {"runtime folder unset", nullptr},
        {"runtime folder empty", ""},
        {"runtime folder not from the root", "run/user/0"},
    };
    for (const auto& row : rows) {
        connect_to("wayland-0");
        if (row.runtime_dir == nullptr) {
            unsetenv("XDG_RUNTIME_DIR");
        } else {
            setenv("XDG_RUNTIME_DIR", row.runtime_dir, 1);
        }
        EXPECT_EQ(wayland_socket_path(), std::nullopt) << row.name;
        testing::internal::CaptureStderr();
        const WaylandSeat seat = probe_wayland_seat();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << row.name;
        EXPECT_EQ(seat, WaylandSeat::no_compositor) << row.name;
    }
}

// A name that is a path needs no runtime folder.
TEST_F(WaylandSeatProbe, ASocketNamedByItsPathIsFoundWithoutARuntimeFolder) {
    SKIP_WHERE_A_STARTED_THREAD_NEVER_RUNS();
    FakeCompositor compositor(true);
    connect_to(runtime_dir_ + "/" + compositor.name());
    unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(wayland_socket_path(), runtime_dir_ + "/" + compositor.name());
    EXPECT_EQ(probe_wayland_seat(), WaylandSeat::present);
}

TEST_F(WaylandSeatProbe, ANameIsLookedForInTheRuntimeFolder) {
    connect_to("wayland-7");
    EXPECT_EQ(wayland_socket_path(), runtime_dir_ + "/wayland-7");
    unsetenv("WAYLAND_DISPLAY");
    EXPECT_EQ(wayland_socket_path(), runtime_dir_ + "/wayland-0");
}

}  // namespace
}  // namespace window
