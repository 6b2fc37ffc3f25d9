#include "platform/browser/canvas_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/support/case_name.h"

namespace browser {
namespace {

// More pixels than any case's picture has.
constexpr std::int64_t AMPLE = std::int64_t{1} << 40;

struct LayoutCase {
    const char* name;
    Viewport viewport;
    // Expected, in device pixels.
    int x, y, width, height;
};

class CanvasFit : public testing::TestWithParam<LayoutCase> {};

TEST_P(CanvasFit, IsTheLargestCentredFourByThreeInTheSafeAreaAtItsDevicePixels) {
    const auto& c = GetParam();
    const CanvasLayout layout = fit_canvas(c.viewport, AMPLE);
    EXPECT_EQ(layout.x, c.x);
    EXPECT_EQ(layout.y, c.y);
    EXPECT_EQ(layout.width, c.width);
    EXPECT_EQ(layout.height, c.height);
    // Shown pixel for pixel, with no filter where the rectangle's CSS size
    // may not be exact.
    EXPECT_EQ(layout.canvas_width, c.width);
    EXPECT_EQ(layout.canvas_height, c.height);
    EXPECT_EQ(layout.unfiltered,
              c.viewport.device_pixel_ratio > 0 && c.viewport.device_pixel_ratio != 1);
    // The style places the same rectangle in CSS pixels.
    const double ratio = c.viewport.device_pixel_ratio > 0 ? c.viewport.device_pixel_ratio : 1;
    EXPECT_DOUBLE_EQ(layout.css_x * ratio, c.x);
    EXPECT_DOUBLE_EQ(layout.css_y * ratio, c.y);
    EXPECT_DOUBLE_EQ(layout.css_width * ratio, c.width);
    EXPECT_DOUBLE_EQ(layout.css_height * ratio, c.height);
}

constexpr double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Viewports, CanvasFit,
    testing::Values(
        LayoutCase{"exact_logical_size", {320, 240, 1}, 0, 0, 320, 240},
        LayoutCase{"wide_viewport_bars_left_and_right", {1920, 1080, 1}, 240, 0, 1440, 1080},
        LayoutCase{"tall_viewport_bars_above_and_below", {800, 1200, 1}, 0, 300, 800, 600},
        LayoutCase{"odd_size", {1280, 800, 1}, 107, 0, 1066, 800},
        LayoutCase{"hidpi_uses_device_pixels", {960, 720, 2}, 0, 0, 1920, 1440},
        LayoutCase{"fractional_ratio", {1000, 750, 1.5}, 0, 0, 1500, 1125},
        LayoutCase{"tiny_viewport_still_one_pixel", {1, 1, 1}, 0, 0, 1, 1},
        LayoutCase{"no_ratio_counts_as_one", {640, 480, 0}, 0, 0, 640, 480},
        // A phone held sideways (844 x 390 at 3): the notch's side and the
        // home bar below kept clear, the picture centred in what is left.
        LayoutCase{"phone_notch_and_home_bar",
                   {.css_width = 844,
                    .css_height = 390,
                    .device_pixel_ratio = 3,
                    .safe_top = 0,
                    .safe_right = 47,
                    .safe_bottom = 21,
                    .safe_left = 47},
                   528,
                   0,
                   1476,
                   1107},
        // Upright, the notch above: the picture sits below it.
        LayoutCase{"phone_upright_notch_above",
                   {.css_width = 390,
                    .css_height = 844,
                    .device_pixel_ratio = 3,
                    .safe_top = 47,
                    .safe_right = 0,
                    .safe_bottom = 34,
                    .safe_left = 0},
                   0,
                   141 + (2532 - 141 - 102 - 877) / 2,
                   1170,
                   877},
        LayoutCase{"insets_that_leave_no_room_count_as_none",
                   {.css_width = 800,
                    .css_height = 600,
                    .device_pixel_ratio = 1,
                    .safe_top = 300,
                    .safe_right = 0,
                    .safe_bottom = 300,
                    .safe_left = 0},
                   0,
                   0,
                   800,
                   600},
        LayoutCase{"nonsense_insets_count_as_none",
                   {.css_width = 800,
                    .css_height = 600,
                    .device_pixel_ratio = 1,
                    .safe_top = NOT_A_NUMBER,
                    .safe_right = -50,
                    .safe_bottom = std::numeric_limits<double>::infinity(),
                    .safe_left = 0},
                   0,
                   0,
                   800,
                   600}),
    CaseName{});

TEST(CanvasFit, AnEmptyViewportKeepsAPictureOfOnePixel) {
    const CanvasLayout layout = fit_canvas({0, 0, 1}, AMPLE);
    EXPECT_EQ(layout.width, 1);
    EXPECT_EQ(layout.height, 1);
    EXPECT_EQ(layout.canvas_width, 1);
    EXPECT_EQ(layout.canvas_height, 1);
}

TEST(CanvasFit, NonsenseSizesStayBounded) {
    const CanvasLayout layout = fit_canvas({1e300, 1e300, 1e300}, AMPLE);
    EXPECT_GT(layout.width, 0);
    EXPECT_GT(layout.height, 0);
    EXPECT_LE(layout.width, 1 << 20);
}

// An 8K screen's picture has more pixels than the canvases may hold: its
// canvases are made smaller, at the same shape, and the rectangle stays.
TEST(CanvasFit, APictureOfTooManyPixelsHasSmallerCanvasesOfItsShape) {
    constexpr std::int64_t MOST = 7'000'000;
    const CanvasLayout layout = fit_canvas({7680, 4320, 1}, MOST);
    EXPECT_EQ(layout.width, 5760);
    EXPECT_EQ(layout.height, 4320);
    EXPECT_LE(std::int64_t{layout.canvas_width} * layout.canvas_height, MOST);
    EXPECT_GT(std::int64_t{layout.canvas_width} * layout.canvas_height, MOST * 99 / 100);
    EXPECT_NEAR(double(layout.canvas_width) / layout.canvas_height, 4.0 / 3.0, 0.001);
    // The browser's filter brings them to the rectangle.
    EXPECT_FALSE(fit_canvas({7680, 4320, 2}, MOST).unfiltered);
    const CanvasLayout fits = fit_canvas({3840, 2160, 1}, MOST);
    EXPECT_EQ(fits.canvas_width, 2880);
    EXPECT_EQ(fits.canvas_height, 2160);
}

}  // namespace
}  // namespace browser
