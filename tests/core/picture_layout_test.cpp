/*
 * Checks where fit_picture puts a 4:3 picture in an output, and the whole factors it picks for
 * enlarging the page. One parameterised test holds general rules against many sizes and texture
 * bounds; fixed cases then pin exact results and outputs with no area. The page is 320x200, not
 * 4:3, so the two factors are checked apart.
 */
#include "platform/core/picture_layout.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/core/picture.h"
#include "tests/support/case_name.h"

namespace {

// With a max_texture_side of 0 the checks on the texture bound are skipped.
struct OutputSize {
    const char* name;
    int width;
    int height;
    int max_texture_side;
};

void PrintTo(const OutputSize& row, std::ostream* out) {
    *out << row.name;
}

class PictureLayoutFit : public testing::TestWithParam<OutputSize> {};

// What every layout must be: inside the output, 4:3 within a pixel, as large
// as fits (touching two opposite sides), centred, and enlarged first by the
// whole factors nearest to its scale, within the texture bound.
TEST_P(PictureLayoutFit, IsTheLargestCentredFourByThreeRectangle) {
    const auto size = GetParam();
    const auto layout = fit_picture(size.width, size.height, size.max_texture_side);
    const auto& r = layout.picture;

    ASSERT_FALSE(r.empty());
    EXPECT_GE(r.x, 0);
    EXPECT_GE(r.y, 0);
    EXPECT_LE(std::int64_t{r.x} + r.width, size.width);
    EXPECT_LE(std::int64_t{r.y} + r.height, size.height);

    // Rounding a side down leaves a small error: 1001x777 gives 1001x750, and 3 x 1001 - 4 x 750 =
    // 3. The products need 64 bits, since 3 x 2000000000 overflows a 32-bit int.
    const std::int64_t shape_error =
        PICTURE_SHAPE_HEIGHT * std::int64_t{r.width} - PICTURE_SHAPE_WIDTH * std::int64_t{r.height};
    EXPECT_LT(std::llabs(shape_error), 4) << r.width << "x" << r.height;
    EXPECT_TRUE(r.width == size.width || r.height == size.height);

    // An odd number of spare pixels cannot be halved: 750 rows in 777 leave 27, split as 13 and
    // 14.
    const int right_margin = size.width - r.x - r.width;
    const int bottom_margin = size.height - r.y - r.height;
    EXPECT_LE(std::abs(right_margin - r.x), 1);
    EXPECT_LE(std::abs(bottom_margin - r.y), 1);

    ASSERT_GE(layout.whole_factor_x, 1);
    ASSERT_GE(layout.whole_factor_y, 1);
    // A factor is at least 1, so under a bound of 256 the page at its own 320x200 must still pass.
    if (size.max_texture_side > 0) {
        EXPECT_LE(320 * layout.whole_factor_x, std::max(320, size.max_texture_side));
        EXPECT_LE(200 * layout.whole_factor_y, std::max(200, size.max_texture_side));
    }
    // Capped means that one more step would pass the bound: for 16384, 320 x 51 = 16320 fits and
    // 320 x 52 = 16640 does not. Such a factor may be far from the picture's size.
    const bool capped_x =
        size.max_texture_side > 0 && 320 * (layout.whole_factor_x + 1) > size.max_texture_side;
    const bool capped_y =
        size.max_texture_side > 0 && 200 * (layout.whole_factor_y + 1) > size.max_texture_side;
    // The nearest factor is at most half a page off: 1440 pixels is 4.5 pages, 160 from both 4 and
    // 5. Factor 1 is left out, as a picture one pixel wide is 319 away.
    if (!capped_x && layout.whole_factor_x > 1) {
        EXPECT_LE(std::abs(320 * layout.whole_factor_x - r.width), 160);
    }
    if (!capped_y && layout.whole_factor_y > 1) {
        EXPECT_LE(std::abs(200 * layout.whole_factor_y - r.height), 100);
    }
}

INSTANTIATE_TEST_SUITE_P(
    WindowSizes, PictureLayoutFit,
    testing::Values(OutputSize{"OneByOne", 1, 1, 0}, OutputSize{"ThinColumn", 2, 1000, 0},
                    OutputSize{"ThinRow", 1000, 2, 0}, OutputSize{"Opening", 960, 720, 8192},
                    OutputSize{"PictureSize", 320, 240, 8192},
                    OutputSize{"Smaller", 200, 150, 8192}, OutputSize{"Wide", 1920, 1080, 16384},
                    OutputSize{"Tall", 600, 1900, 16384}, OutputSize{"OddSizes", 1001, 777, 16384},
                    OutputSize{"HiDpiOpening", 1920, 1440, 16384},
                    OutputSize{"HugeCapped", 100000, 100000, 16384},
                    OutputSize{"HugeUnbounded", 2000000000, 1500000000, 0},
                    OutputSize{"TinyTextureBound", 4000, 3000, 256}),
    CaseName{});

TEST(PictureLayout, OpeningWindowIsFilledAtThreeAcrossAndFourDown) {
    // 960x720 is 3 x 3.6 times the page: rows go to 4 by nearest-neighbour,
    // then down to 3.6 by linear filtering.
    const auto layout = fit_picture(960, 720, 8192);
    EXPECT_EQ(layout.picture.x, 0);
    EXPECT_EQ(layout.picture.y, 0);
    EXPECT_EQ(layout.picture.width, 960);
    EXPECT_EQ(layout.picture.height, 720);
    EXPECT_EQ(layout.whole_factor_x, 3);
    EXPECT_EQ(layout.whole_factor_y, 4);
}

TEST(PictureLayout, WideWindowHasBarsLeftAndRight) {
    const auto layout = fit_picture(1920, 1080, 16384);
    EXPECT_EQ(layout.picture.x, 240);
    EXPECT_EQ(layout.picture.y, 0);
    EXPECT_EQ(layout.picture.width, 1440);
    EXPECT_EQ(layout.picture.height, 1080);
}

// 1600x1200 is exactly 5 x 6 times the page.
TEST(PictureLayout, ExactMultipleNeedsNoLinearStage) {
    const auto layout = fit_picture(1600, 1200, 16384);
    EXPECT_EQ(320 * layout.whole_factor_x, layout.picture.width);
    EXPECT_EQ(200 * layout.whole_factor_y, layout.picture.height);
}

// One side of zero or less is enough to leave no picture.
TEST(PictureLayout, NoOutputGivesAnEmptyPicture) {
    EXPECT_TRUE(fit_picture(0, 0, 0).picture.empty());
    EXPECT_TRUE(fit_picture(0, 720, 0).picture.empty());
    EXPECT_TRUE(fit_picture(960, -1, 0).picture.empty());
}

}  // namespace
