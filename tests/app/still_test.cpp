/*
 * Checks how a page becomes a still picture, from the choice of scale to the finished bytes. A
 * picture size first yields a block size or nothing, and that block size then governs how each
 * page pixel is spread over the RGBA output. The last test compares pages taken after two
 * different numbers of steps, by counting their pixels that are not 0.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "app/still/still_picture.h"
#include "tests/support/case_name.h"

namespace {

struct ScaleCase {
    std::string name;
    int width;
    int height;
    // No value means the size must be refused.
    std::optional<still::StillScale> scale;
};

// GoogleTest finds this by argument type and prints the case's name in place of the raw bytes of
// the struct.
void PrintTo(const ScaleCase& c, std::ostream* out) {
    *out << c.name;
}

class StillScale : public ::testing::TestWithParam<ScaleCase> {};

// Whole blocks at 4:3, each page pixel 6/5 as tall as wide; nothing else.
TEST_P(StillScale, IsWholeBlocksAtTheMonitorsShape) {
    const ScaleCase& c = GetParam();
    const auto scale = still::still_scale(c.width, c.height);
    // Both sides must agree on having a scale, so past the early return below both hold one and
    // can be read.
    ASSERT_EQ(scale.has_value(), c.scale.has_value());
    if (!scale) return;
    EXPECT_EQ(scale->across, c.scale->across);
    EXPECT_EQ(scale->down, c.scale->down);
}

// The page is 320 by 200, so 1600 x 1200 gives blocks of 1600 / 320 = 5 by 1200 / 200 = 6. At 1600
// x 1000 the blocks would be 5 x 5, the wrong shape, and 960 x 720 would need 3 by 3.6.
INSTANTIATE_TEST_SUITE_P(
    Sizes, StillScale,
    ::testing::Values(ScaleCase{"smallest", 1600, 1200, still::StillScale{5, 6}},
                      ScaleCase{"twice", 3200, 2400, still::StillScale{10, 12}},
                      ScaleCase{"page_shape", 1600, 1000, std::nullopt},
                      ScaleCase{"not_whole_blocks", 960, 720, std::nullopt},
                      ScaleCase{"empty", 0, 0, std::nullopt},
                      ScaleCase{"negative", -1600, -1200, std::nullopt}),
    CaseName{});

using Rgba = std::array<std::uint8_t, 4>;

Rgba pixel_at(const std::vector<std::uint8_t>& rgba, int width, int x, int y) {
    // Rows follow each other with no padding, four bytes to a pixel: in a picture 1600 wide, (50,
    // 120) starts at byte (120 * 1600 + 50) * 4 = 768200.
    const auto at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                     static_cast<std::size_t>(x)) *
                    4;
    return {rgba[at], rgba[at + 1], rgba[at + 2], rgba[at + 3]};
}

// Each page pixel is a block of 5 x 6 in its EGA colour, opaque, and no
// block spills into its neighbours.
TEST(StillPixels, AreBlocksOfThePagesColours) {
    Page page{};
    page[0] = 9;
    // Page pixel (10, 20) becomes the block from (50, 120) to (54, 125).
    page[20 * SCREEN_WIDTH + 10] = 4;
    page[PAGE_PIXELS - 1] = 15;
    const std::vector<std::uint8_t> rgba = still::still_pixels(page, {5, 6});
    constexpr int WIDTH = 1600;
    ASSERT_EQ(rgba.size(), std::size_t{WIDTH} * 1200 * 4);
    const Rgba light_blue = {85, 85, 255, 255};
    const Rgba red = {170, 0, 0, 255};
    const Rgba white = {255, 255, 255, 255};
    const Rgba black = {0, 0, 0, 255};
    struct Expected {
        int x, y;
        Rgba colour;
    };
    // Probes opposite corners of each block and points just outside its edges, so a block one
    // pixel too large or shifted by one is caught.
    for (const Expected& e :
         {Expected{0, 0, light_blue}, Expected{4, 5, light_blue}, Expected{5, 0, black},
          Expected{0, 6, black}, Expected{50, 120, red}, Expected{54, 125, red},
          Expected{49, 120, black}, Expected{55, 125, black}, Expected{54, 126, black},
          Expected{54, 119, black}, Expected{1595, 1194, white}, Expected{1599, 1199, white},
          Expected{1594, 1199, black}, Expected{1599, 1193, black}}) {
        EXPECT_EQ(pixel_at(rgba, WIDTH, e.x, e.y), e.colour) << "at " << e.x << "," << e.y;
    }
    int coloured = 0;
    for (std::size_t at = 0; at < rgba.size(); at += 4) {
        // Alpha is left out of the count because black pixels are opaque too.
        if (rgba[at] != 0 || rgba[at + 1] != 0 || rgba[at + 2] != 0) ++coloured;
    }
    EXPECT_EQ(coloured, 3 * 5 * 6);
}

// The drawing's still is part way: some dots, fewer than the playback's.
TEST(StillPages, TheDrawingHasFewerDotsThanThePlayback) {
    const auto dots = [](const Page& page) {
        int lit = 0;
        for (const std::uint8_t pixel : page) lit += pixel != 0 ? 1 : 0;
        return lit;
    };
    const int drawing = dots(still::visual_page_after(570 + 570 + 285));
    const int playback = dots(still::visual_page_after(10'000));
    // A blank drawing would pass the next comparison, so it is ruled out here.
    EXPECT_GT(drawing, 0);
    EXPECT_LT(drawing, playback);
}

}  // namespace
