#include "platform/browser/canvas_pixels.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "platform/core/ega_palette.h"

namespace browser {
namespace {

// The canvas shows the window's colours: the EGA palette, dots (85, 85, 255).
TEST(CanvasPixels, AreTheWindowsEgaColoursAsRgbaBytes) {
    for (std::size_t attribute = 0; attribute < 16; ++attribute) {
        unsigned char bytes[4];
        std::memcpy(bytes, &EGA_RGBA[attribute], 4);  // the canvas reads bytes
        const Rgb& expected = EGA_PALETTE[attribute];
        EXPECT_EQ(bytes[0], expected.red) << attribute;
        EXPECT_EQ(bytes[1], expected.green) << attribute;
        EXPECT_EQ(bytes[2], expected.blue) << attribute;
        EXPECT_EQ(bytes[3], 255) << attribute;
    }
}

TEST(CanvasPixels, FollowThePageRowByRowFromTheTop) {
    Page page{};
    page[0] = 9;                           // top left
    page[SCREEN_WIDTH - 1] = 15;           // top right
    page[PAGE_PIXELS - SCREEN_WIDTH] = 4;  // bottom left
    page[PAGE_PIXELS - 1] = 9 | 16;        // only the low four bits are a colour
    std::array<std::uint32_t, PAGE_PIXELS> pixels{};
    page_to_rgba(page, pixels);
    EXPECT_EQ(pixels[0], rgba(85, 85, 255));
    EXPECT_EQ(pixels[SCREEN_WIDTH - 1], rgba(255, 255, 255));
    EXPECT_EQ(pixels[PAGE_PIXELS - SCREEN_WIDTH], rgba(170, 0, 0));
    EXPECT_EQ(pixels[PAGE_PIXELS - 1], rgba(85, 85, 255));
    EXPECT_EQ(pixels[1], rgba(0, 0, 0));
}

}  // namespace
}  // namespace browser
