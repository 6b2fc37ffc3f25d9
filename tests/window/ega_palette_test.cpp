#include "platform/window/ega_palette.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace window {
namespace {

std::uint32_t rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return 0xFF000000u | std::uint32_t{r} << 16 | std::uint32_t{g} << 8 | b;
}

TEST(PageToArgb, EveryPixelTakesItsAttributesColourInPlace) {
    // Each attribute at a place of its own, so a swapped row or column, or a
    // shifted index, shows.
    Page page{};
    for (std::size_t i = 0; i < PAGE_PIXELS; ++i)
        page[i] = static_cast<std::uint8_t>((i * 7 + i / 320) % 16);
    std::vector<std::uint32_t> pixels(PAGE_PIXELS);
    page_to_argb(page, std::span<std::uint32_t, PAGE_PIXELS>(pixels.data(), PAGE_PIXELS));
    for (std::size_t i = 0; i < PAGE_PIXELS; ++i) {
        ASSERT_EQ(pixels[i], to_argb(EGA_PALETTE[page[i]])) << "pixel " << i;
    }
}

TEST(PageToArgb, TheProgramsColoursAreOpaqueBlackAndLightBlue) {
    Page page{};
    page[319] = 9;                // top right
    page[PAGE_PIXELS - 320] = 9;  // bottom left
    std::vector<std::uint32_t> pixels(PAGE_PIXELS);
    page_to_argb(page, std::span<std::uint32_t, PAGE_PIXELS>(pixels.data(), PAGE_PIXELS));
    EXPECT_EQ(pixels[0], rgb(0, 0, 0));
    EXPECT_EQ(pixels[319], rgb(85, 85, 255));
    EXPECT_EQ(pixels[PAGE_PIXELS - 320], rgb(85, 85, 255));
    EXPECT_EQ(pixels[PAGE_PIXELS - 1], rgb(0, 0, 0));
}

TEST(PageToArgb, AStrayAttributeStaysInsideThePalette) {
    Page page{};
    page[0] = 0xF9;
    std::vector<std::uint32_t> pixels(PAGE_PIXELS);
    page_to_argb(page, std::span<std::uint32_t, PAGE_PIXELS>(pixels.data(), PAGE_PIXELS));
    EXPECT_EQ(pixels[0], rgb(85, 85, 255));
}

TEST(EgaPalette, HasTheEgaShape) {
    // Sixteen distinct colours; the bright half is the dim half with 85 added
    // to each channel, except that dim yellow is brown (green halved).
    std::set<std::uint32_t> distinct;
    for (const auto colour : EGA_PALETTE) distinct.insert(to_argb(colour));
    EXPECT_EQ(distinct.size(), 16u);
    for (std::size_t dim = 0; dim < 8; ++dim) {
        const Rgb d = EGA_PALETTE[dim];
        const Rgb b = EGA_PALETTE[dim + 8];
        const std::uint8_t green = dim == 6 ? 170 : d.green;
        EXPECT_EQ(b,
                  (Rgb{static_cast<std::uint8_t>(d.red + 85), static_cast<std::uint8_t>(green + 85),
                       static_cast<std::uint8_t>(d.blue + 85)}))
            << "attribute " << dim + 8;
        for (const auto channel : {d.red, d.green, d.blue}) {
            EXPECT_TRUE(channel == 0 || channel == 170 || (dim == 6 && channel == 85)) << dim;
        }
    }
    EXPECT_EQ(EGA_PALETTE[6], (Rgb{170, 85, 0}));
}

}  // namespace
}  // namespace window
