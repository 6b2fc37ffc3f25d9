#include "platform/core/picture_shape.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <ostream>
#include <tuple>

#include "platform/core/picture_layout.h"
#include "tests/support/case_name.h"

namespace {

auto tied(const PixelRect& r) {
    return std::tuple{r.x, r.y, r.width, r.height};
}

struct ShapeCase {
    const char* name;
    int width;
    int height;
    PixelRect down;
    PixelRect nearest;
};

void PrintTo(const ShapeCase& shape, std::ostream* out) {
    *out << shape.name;
}

class PictureShape : public testing::TestWithParam<ShapeCase> {};

TEST_P(PictureShape, FitsTheAreaWithEachRounding) {
    const ShapeCase& c = GetParam();
    EXPECT_EQ(tied(fit_picture_shape(c.width, c.height, ShapeRounding::down)), tied(c.down));
    EXPECT_EQ(tied(fit_picture_shape(c.width, c.height, ShapeRounding::nearest)), tied(c.nearest));
}

// The rows where the two roundings part are the ones that pin a back end's
// pixels: a window of 1283x911 is 1214 pixels wide and an icon of 6 pixels 4
// rows tall rounded down, 1215 and 5 to the nearest.
INSTANTIATE_TEST_SUITE_P(
    Areas, PictureShape,
    testing::Values(ShapeCase{"ExactShape", 960, 720, {0, 0, 960, 720}, {0, 0, 960, 720}},
                    ShapeCase{"BarsBesideAThirdOver", 10, 4, {2, 0, 5, 4}, {2, 0, 5, 4}},
                    ShapeCase{"BarsBesideTwoThirdsOver", 10, 2, {4, 0, 2, 2}, {3, 0, 3, 2}},
                    ShapeCase{"OddWindow", 1283, 911, {34, 0, 1214, 911}, {34, 0, 1215, 911}},
                    ShapeCase{"BarsAboveThreeQuartersOver", 5, 10, {0, 3, 5, 3}, {0, 3, 5, 4}},
                    ShapeCase{"BarsAboveAHalfOverRoundsUp", 2, 4, {0, 1, 2, 1}, {0, 1, 2, 2}},
                    ShapeCase{"SquareIconBetweenRows", 6, 6, {0, 1, 6, 4}, {0, 0, 6, 5}},
                    ShapeCase{"SquareIconOfWholeRows", 16, 16, {0, 2, 16, 12}, {0, 2, 16, 12}},
                    ShapeCase{"TerminalOfOddColumns", 82, 200, {0, 69, 82, 61}, {0, 69, 82, 62}},
                    ShapeCase{"OneUnit", 1, 1, {0, 0, 1, 1}, {0, 0, 1, 1}},
                    ShapeCase{"OneUnitWide", 1, 100, {0, 49, 1, 1}, {0, 49, 1, 1}},
                    ShapeCase{"OneUnitHigh", 100, 1, {49, 0, 1, 1}, {49, 0, 1, 1}},
                    ShapeCase{"LargestArea",
                              INT_MAX,
                              INT_MAX,
                              {0, 268435456, INT_MAX, 1610612735},
                              {0, 268435456, INT_MAX, 1610612735}},
                    ShapeCase{"NoWidth", 0, 720, {}, {}}, ShapeCase{"NoHeight", 960, 0, {}, {}},
                    ShapeCase{"NegativeSize", -4, -3, {}, {}}),
    CaseName{});

// Over every small area: inside it, centred, one side filling it, and as
// near the shape as the rounding allows: below it by less than one unit,
// or within half a unit of it.
TEST(PictureShapeRule, HoldsForEverySmallArea) {
    for (const ShapeRounding rounding : {ShapeRounding::down, ShapeRounding::nearest}) {
        const bool down = rounding == ShapeRounding::down;
        for (int width = 1; width <= 120; ++width) {
            for (int height = 1; height <= 120; ++height) {
                const PixelRect r = fit_picture_shape(width, height, rounding);
                SCOPED_TRACE(testing::Message()
                             << width << "x" << height << (down ? " down" : " nearest"));
                ASSERT_GE(r.width, 1);
                ASSERT_GE(r.height, 1);
                ASSERT_LE(r.width, width);
                ASSERT_LE(r.height, height);
                ASSERT_EQ(r.x, (width - r.width) / 2);
                ASSERT_EQ(r.y, (height - r.height) / 2);
                ASSERT_TRUE(r.width == width || r.height == height);
                // The fitted side against the exact shape, in twelfths of a
                // unit: 3 x width against 4 x height.
                const std::int64_t fitted_side = r.width == width ? r.height : r.width;
                const std::int64_t exact_twelfths =
                    r.width == width ? std::int64_t{9} * width : std::int64_t{16} * height;
                const std::int64_t fitted_twelfths = 12 * fitted_side;
                if (fitted_side == 1) continue;  // the least picture there is
                if (down) {
                    ASSERT_LE(fitted_twelfths, exact_twelfths);
                    ASSERT_GT(fitted_twelfths + 12, exact_twelfths);
                } else {
                    ASSERT_LE(2 * fitted_twelfths, 2 * exact_twelfths + 12);
                    ASSERT_GT(2 * fitted_twelfths + 12, 2 * exact_twelfths);
                }
            }
        }
    }
}

// The window and the canvas round down, so that the picture never passes
// its shape; where the roundings part, the layout takes the lower side.
TEST(PictureLayoutShape, RoundsDown) {
    EXPECT_EQ(tied(fit_picture(1283, 911, 0).picture), tied(PixelRect{34, 0, 1214, 911}));
    EXPECT_EQ(tied(fit_picture(1001, 1000, 0).picture), tied(PixelRect{0, 125, 1001, 750}));
}

}  // namespace
