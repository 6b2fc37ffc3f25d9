/*
 * Checks that the rectangle computed from two pages encloses exactly the pixels that differ. Each
 * case lists pixels to alter; the one test body copies a fixed page, applies them to the copy and
 * compares the four fields of the result with the case's rectangle. The cases run from no change
 * through single corners to the full page.
 */
#include "platform/recorder/changed_area.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/recorder/recorded_pages.h"
#include "tests/support/case_name.h"

namespace {

using recorder::changed_area;

struct ChangeCase {
    std::string name;
    std::vector<PagePixel> changed;
    PixelRect area;
};

void PrintTo(const ChangeCase& c, std::ostream* out) {
    *out << c.name;
}

class ChangedArea : public testing::TestWithParam<ChangeCase> {};

TEST_P(ChangedArea, HoldsEveryChangedPixelAndNoMore) {
    // A page that is not all black, so that a pixel changed to black counts.
    Page before = page_with({{100, 100, 9}, {0, 199, 9}});
    Page after = before;
    for (const PagePixel& pixel : GetParam().changed) {
        after[static_cast<std::size_t>(pixel.y * SCREEN_WIDTH + pixel.x)] = pixel.colour;
    }
    const PixelRect area = changed_area(before, after);
    const PixelRect want = GetParam().area;
    EXPECT_EQ(area.x, want.x);
    EXPECT_EQ(area.y, want.y);
    EXPECT_EQ(area.width, want.width);
    EXPECT_EQ(area.height, want.height);
}

// The sizes count both end columns and rows: in LeftBelowRightAbove x runs from 5 to 40 and y from
// 10 to 30, so the width is 40 - 5 + 1 = 36 and the height 30 - 10 + 1 = 21.
INSTANTIATE_TEST_SUITE_P(
    Changes, ChangedArea,
    testing::Values(
        ChangeCase{"Nothing", {}, {0, 0, 0, 0}},
        ChangeCase{"TopLeftCorner", {{0, 0, 9}}, {0, 0, 1, 1}},
        ChangeCase{"BottomRightCorner", {{319, 199, 1}}, {319, 199, 1, 1}},
        ChangeCase{"ADotPutOut", {{100, 100, 0}}, {100, 100, 1, 1}},
        ChangeCase{"TwoCorners", {{0, 0, 9}, {319, 199, 9}}, {0, 0, 320, 200}},
        // The left edge from a lower row, the right from a higher.
        ChangeCase{"LeftBelowRightAbove", {{40, 10, 9}, {5, 30, 9}, {20, 20, 9}}, {5, 10, 36, 21}},
        ChangeCase{"OneRowWide", {{3, 50, 2}, {300, 50, 2}}, {3, 50, 298, 1}}),
    CaseName{});

}  // namespace
