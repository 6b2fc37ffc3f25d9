/*
 * Checks which SDL video drivers are tried, and in what order, for a given user's choice and set
 * of displays. Each row of the table feeds video_drivers_to_try() and a callback standing in for
 * the Wayland compositor, which counts how often it is asked. A last test covers joining the names
 * into one string.
 */
#include "platform/window/survival/video_drivers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/case_name.h"

namespace window {
namespace {

struct DriversCase {
    const char* name;
    // Null and empty both mean no choice, so the displays decide.
    const char* user_choice;
    bool x_display;
    bool wayland_display;
    // The callback's answer, which has no effect in rows where the compositor is not asked: x_only
    // has true here and still gets no wayland.
    bool wayland_usable;
    std::vector<std::string> drivers;
    // Whether the compositor is asked at all: a connection and a round trip.
    bool compositor_asked;
};

class VideoDrivers : public testing::TestWithParam<DriversCase> {};

TEST_P(VideoDrivers, AreTheUsersOrThoseWithADisplayButNeverASeatlessWayland) {
    const auto& c = GetParam();
    int asked = 0;
    const auto drivers = video_drivers_to_try(c.user_choice, c.x_display, c.wayland_display, [&] {
        ++asked;
        return c.wayland_usable;
    });
    EXPECT_EQ(drivers, c.drivers);
    // Asked once at most, and not at all where wayland is no candidate.
    EXPECT_EQ(asked, c.compositor_asked ? 1 : 0);
}

using Names = std::vector<std::string>;

// Without a choice the order is x11, wayland, kmsdrm, the first two only with their display. A
// choice replaces that list and keeps its own order, but its wayland must still be usable:
// "Wayland,x11" with an unusable compositor is recognised despite the capital, asked about once,
// and leaves x11. A choice of wayland alone then leaves an empty list, with no fallback to kmsdrm.
INSTANTIATE_TEST_SUITE_P(
    Environments, VideoDrivers,
    testing::Values(
        DriversCase{"x_only", nullptr, true, false, true, Names{"x11", "kmsdrm"}, false},
        DriversCase{"wayland_only", nullptr, false, true, true, Names{"wayland", "kmsdrm"}, true},
        DriversCase{"x_on_wayland", nullptr, true, true, true, Names{"x11", "wayland", "kmsdrm"},
                    true},
        DriversCase{"seatless_wayland", nullptr, false, true, false, Names{"kmsdrm"}, true},
        DriversCase{"x_beside_a_seatless_wayland", nullptr, true, true, false,
                    Names{"x11", "kmsdrm"}, true},
        DriversCase{"no_display", nullptr, false, false, true, Names{"kmsdrm"}, false},
        DriversCase{"user_setting_empty", "", true, false, true, Names{"x11", "kmsdrm"}, false},
        DriversCase{"user_names_one", "offscreen", true, true, true, Names{"offscreen"}, false},
        DriversCase{"user_order_kept", "wayland,x11", true, true, true, Names{"wayland", "x11"},
                    true},
        DriversCase{"user_names_a_seatless_wayland", "wayland", false, true, false, Names{}, true},
        DriversCase{"user_names_it_in_capitals", "Wayland,x11", true, true, false, Names{"x11"},
                    true},
        // Wayland's library connects to wayland-0 without WAYLAND_DISPLAY.
        DriversCase{"user_names_wayland_without_its_display", "wayland", false, false, true,
                    Names{"wayland"}, true},
        DriversCase{"empty_names_dropped", ",x11,,kmsdrm,", true, false, true,
                    Names{"x11", "kmsdrm"}, false}),
    CaseName{});

TEST(VideoDriverList, JoinsAsSdlReadsIt) {
    EXPECT_EQ(joined({"x11", "wayland", "kmsdrm"}), "x11,wayland,kmsdrm");
    EXPECT_EQ(joined({"kmsdrm"}), "kmsdrm");
    // No drivers give an empty string, and one driver gets no comma.
    EXPECT_EQ(joined({}), "");
}

}  // namespace
}  // namespace window
