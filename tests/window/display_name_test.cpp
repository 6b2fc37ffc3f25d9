/*
 * Checks the words display_named gives for a lost display, from the video driver and the two
 * display settings, with one test body run over a table of cases.
 */
#include "platform/window/survival/display_name.h"

#include <gtest/gtest.h>

#include "tests/support/case_name.h"

namespace window {
namespace {

struct NameCase {
    const char* name;
    const char* driver;
    const char* x_display;
    const char* wayland_display;
    const char* named;
};

class DisplayName : public testing::TestWithParam<NameCase> {};

TEST_P(DisplayName, SaysWhichDisplayWasLost) {
    const auto& c = GetParam();
    EXPECT_EQ(display_named(c.driver, c.x_display, c.wayland_display), c.named);
}

// The driver picks the setting: with both given, x11 yields :5 and wayland yields wayland-1.
// Wayland falls back to wayland-0 on a null or empty name, while x11 with a null one gets just
// "the display".
INSTANTIATE_TEST_SUITE_P(
    Drivers, DisplayName,
    testing::Values(
        NameCase{"x11", "x11", ":5", "wayland-1", "the X display :5"},
        NameCase{"x11_remote", "x11", "localhost:10.0", nullptr, "the X display localhost:10.0"},
        NameCase{"wayland", "wayland", ":5", "wayland-1", "the Wayland display wayland-1"},
        NameCase{"wayland_default_socket", "wayland", nullptr, nullptr,
                 "the Wayland display wayland-0"},
        NameCase{"wayland_empty_setting", "wayland", nullptr, "", "the Wayland display wayland-0"},
        NameCase{"kmsdrm", "kmsdrm", nullptr, nullptr, "the console's display"},
        NameCase{"x11_unnamed", "x11", nullptr, nullptr, "the display"},
        NameCase{"unknown_driver", "", ":5", nullptr, "the display"}),
    CaseName{});

}  // namespace
}  // namespace window
