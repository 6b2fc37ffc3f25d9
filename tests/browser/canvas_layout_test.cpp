/*
 * Checks how fit_canvas places a 4:3 picture in a viewport given in CSS pixels and a device pixel
 * ratio. A table compares the rectangle in device pixels, the whole enlargement factors and the
 * CSS style, and two further tests try empty and enormous viewports.
 */
#include "platform/browser/canvas_layout.h"

#include <gtest/gtest.h>

#include "tests/support/case_name.h"

namespace browser {
namespace {

struct LayoutCase {
    const char* name;
    double css_width, css_height, ratio;
    // Expected, in device pixels.
    int x, y, width, height, factor_x, factor_y;
};

class CanvasFit : public testing::TestWithParam<LayoutCase> {};

TEST_P(CanvasFit, IsTheLargestCentredFourByThreeWithWholeFactorsFirst) {
    const auto& c = GetParam();
    const CanvasLayout layout = fit_canvas(c.css_width, c.css_height, c.ratio);
    EXPECT_EQ(layout.x, c.x);
    EXPECT_EQ(layout.y, c.y);
    EXPECT_EQ(layout.width, c.width);
    EXPECT_EQ(layout.height, c.height);
    EXPECT_EQ(layout.whole_factor_x, c.factor_x);
    EXPECT_EQ(layout.whole_factor_y, c.factor_y);
    // The canvas itself holds the 320x200 page enlarged by whole factors; the style then stretches
    // it to the 4:3 rectangle.
    EXPECT_EQ(layout.canvas_width, 320 * c.factor_x);
    EXPECT_EQ(layout.canvas_height, 200 * c.factor_y);
    // The style places the same rectangle in CSS pixels.
    const double ratio = c.ratio > 0 ? c.ratio : 1;
    // Multiplying by the ratio turns CSS pixels back into device pixels.
    EXPECT_DOUBLE_EQ(layout.css_x * ratio, c.x);
    EXPECT_DOUBLE_EQ(layout.css_width * ratio, c.width);
    EXPECT_DOUBLE_EQ(layout.css_height * ratio, c.height);
}

// For 1920x1080 the height decides: 1080 * 4 / 3 = 1440 wide, leaving (1920 - 1440) / 2 = 240 at
// the left. The factors 4.5 and 5.4 both round to 5, and a factor never falls below 1, even in the
// viewport of one pixel.
INSTANTIATE_TEST_SUITE_P(
    Viewports, CanvasFit,
    testing::Values(
        // 320x240 logical: 1 across, 1.2 down, rounded to 1.
        LayoutCase{"exact_logical_size", 320, 240, 1, 0, 0, 320, 240, 1, 1},
        LayoutCase{"wide_viewport_bars_left_and_right", 1920, 1080, 1, 240, 0, 1440, 1080, 5, 5},
        LayoutCase{"tall_viewport_bars_above_and_below", 800, 1200, 1, 0, 300, 800, 600, 3, 3},
        // 1066x800: 3.33 across, 4 down.
        LayoutCase{"odd_size_rounds_the_factor", 1280, 800, 1, 107, 0, 1066, 800, 3, 4},
        LayoutCase{"hidpi_uses_device_pixels", 960, 720, 2, 0, 0, 1920, 1440, 6, 7},
        LayoutCase{"fractional_ratio", 1000, 750, 1.5, 0, 0, 1500, 1125, 5, 6},
        LayoutCase{"tiny_viewport_still_one_pixel", 1, 1, 1, 0, 0, 1, 1, 1, 1},
        LayoutCase{"no_ratio_counts_as_one", 640, 480, 0, 0, 0, 640, 480, 2, 2}),
    CaseName{});

TEST(CanvasFit, AnEmptyViewportKeepsAPictureOfOnePixel) {
    const CanvasLayout layout = fit_canvas(0, 0, 1);
    EXPECT_EQ(layout.width, 1);
    EXPECT_EQ(layout.height, 1);
    EXPECT_EQ(layout.canvas_width, 320);
    EXPECT_EQ(layout.canvas_height, 200);
}

TEST(CanvasFit, NonsenseSizesStayBounded) {
    // The product of size and ratio overflows a double to infinity, yet the result must still be a
    // usable int.
    const CanvasLayout layout = fit_canvas(1e300, 1e300, 1e300);
    EXPECT_GT(layout.width, 0);
    EXPECT_GT(layout.height, 0);
    EXPECT_LE(layout.width, 1 << 20);
}

}  // namespace
}  // namespace browser
