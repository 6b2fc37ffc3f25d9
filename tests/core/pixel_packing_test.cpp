/*
 * Checks how sixteen-colour attributes turn into 32-bit pixels, for a single palette entry, for a
 * whole page and for the palette itself. One hand-written table is the reference: the palette
 * tests run once per row of it, and the page tests look up the expected colour in it by attribute.
 * The page tests run once per byte order, each packing a page through the fixture and judging
 * pixels as a word or as bytes in memory. The last test checks the palette's own structure without
 * that table.
 */
#include "platform/core/pixel_packing.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <set>
#include <vector>

#include "tests/support/case_name.h"

namespace {

// The sixteen EGA colours written out as the screens read them: the word
// SDL's ARGB8888 takes, and the bytes a canvas or a PNG reads.
struct KnownColour {
    const char* name;
    std::uint8_t attribute;
    std::uint32_t argb_word;
    std::array<std::uint8_t, 4> rgba_bytes;
};

// Rows must stay in attribute order, since is_colour uses the attribute as the index into this
// table.
constexpr KnownColour EGA_COLOURS[] = {
    {"Black", 0, 0xFF000000u, {0, 0, 0, 255}},
    {"Blue", 1, 0xFF0000AAu, {0, 0, 170, 255}},
    {"Green", 2, 0xFF00AA00u, {0, 170, 0, 255}},
    {"Cyan", 3, 0xFF00AAAAu, {0, 170, 170, 255}},
    {"Red", 4, 0xFFAA0000u, {170, 0, 0, 255}},
    {"Magenta", 5, 0xFFAA00AAu, {170, 0, 170, 255}},
    {"Brown", 6, 0xFFAA5500u, {170, 85, 0, 255}},
    {"LightGrey", 7, 0xFFAAAAAAu, {170, 170, 170, 255}},
    {"DarkGrey", 8, 0xFF555555u, {85, 85, 85, 255}},
    {"LightBlue", 9, 0xFF5555FFu, {85, 85, 255, 255}},
    {"LightGreen", 10, 0xFF55FF55u, {85, 255, 85, 255}},
    {"LightCyan", 11, 0xFF55FFFFu, {85, 255, 255, 255}},
    {"LightRed", 12, 0xFFFF5555u, {255, 85, 85, 255}},
    {"LightMagenta", 13, 0xFFFF55FFu, {255, 85, 255, 255}},
    {"Yellow", 14, 0xFFFFFF55u, {255, 255, 85, 255}},
    {"White", 15, 0xFFFFFFFFu, {255, 255, 255, 255}},
};

std::array<std::uint8_t, 4> bytes_of(std::uint32_t word) {
    std::array<std::uint8_t, 4> bytes{};
    // Copies the word as it lies in memory, so the expected bytes hold whatever the machine's
    // endianness: on a little-endian one, blue's bytes 0, 0, 170, 255 are the word 0xFFAA0000.
    std::memcpy(bytes.data(), &word, bytes.size());
    return bytes;
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the type's namespace;
// failures then show the colour's name.
void PrintTo(const KnownColour& colour, std::ostream* out) {
    *out << colour.name;
}

class PackedColour : public testing::TestWithParam<KnownColour> {};

TEST_P(PackedColour, IsTheWordTheWindowTakes) {
    const KnownColour& colour = GetParam();
    EXPECT_EQ(packed_palette(ByteOrder::argb_word)[colour.attribute], colour.argb_word);
}

TEST_P(PackedColour, IsTheBytesACanvasOrPngReads) {
    const KnownColour& colour = GetParam();
    EXPECT_EQ(bytes_of(packed_palette(ByteOrder::rgba_bytes)[colour.attribute]), colour.rgba_bytes);
}

INSTANTIATE_TEST_SUITE_P(EgaColours, PackedColour, testing::ValuesIn(EGA_COLOURS), CaseName{});

struct NamedOrder {
    const char* name;
    ByteOrder order;
};

void PrintTo(const NamedOrder& order, std::ostream* out) {
    *out << order.name;
}

class PackedPage : public testing::TestWithParam<NamedOrder> {
  protected:
    std::vector<std::uint32_t> packed(const Page& page) const {
        // Sized in full before packing, because the fixed-extent span below requires exactly
        // PAGE_PIXELS elements.
        std::vector<std::uint32_t> pixels(PAGE_PIXELS);
        pack_page(page, GetParam().order,
                  std::span<std::uint32_t, PAGE_PIXELS>(pixels.data(), PAGE_PIXELS));
        return pixels;
    }
    // Whether `pixel` is attribute `attribute`'s colour, as the screen of
    // this byte order reads it.
    testing::AssertionResult is_colour(std::uint32_t pixel, std::uint8_t attribute) const {
        // No masking here: `attribute` must be 0 to 15, so a test with stray values passes the
        // attribute it expects instead.
        const KnownColour& colour = EGA_COLOURS[attribute];
        const bool same = GetParam().order == ByteOrder::argb_word
                              ? pixel == colour.argb_word
                              : bytes_of(pixel) == colour.rgba_bytes;
        if (same) return testing::AssertionSuccess();
        return testing::AssertionFailure() << "not " << colour.name;
    }
};

TEST_P(PackedPage, EveryPixelTakesItsAttributesColourInPlace) {
    // Each attribute at a place of its own, so that a swapped row or column,
    // or a shifted index, shows.
    Page page{};
    // Neighbours in a row differ by 7 modulo 16, and as 7 is odd, sixteen pixels running along a
    // row take all sixteen attributes. The row term keeps rows from repeating when the width is a
    // multiple of 16.
    for (std::size_t i = 0; i < PAGE_PIXELS; ++i)
        page[i] = static_cast<std::uint8_t>((i * 7 + i / SCREEN_WIDTH) % 16);
    const auto pixels = packed(page);
    for (std::size_t i = 0; i < PAGE_PIXELS; ++i) {
        ASSERT_TRUE(is_colour(pixels[i], page[i])) << "pixel " << i;
    }
}

TEST_P(PackedPage, FollowsThePageRowByRowFromTheTop) {
    // Two different marks on a black page: a vertical flip would bring 4 to pixel 0, a horizontal
    // flip 9, and a half turn would swap the two.
    Page page{};
    page[SCREEN_WIDTH - 1] = 9;            // top right
    page[PAGE_PIXELS - SCREEN_WIDTH] = 4;  // bottom left
    const auto pixels = packed(page);
    EXPECT_TRUE(is_colour(pixels[0], 0));
    EXPECT_TRUE(is_colour(pixels[SCREEN_WIDTH - 1], 9));
    EXPECT_TRUE(is_colour(pixels[PAGE_PIXELS - SCREEN_WIDTH], 4));
    EXPECT_TRUE(is_colour(pixels[PAGE_PIXELS - 1], 0));
}

TEST_P(PackedPage, AStrayAttributeStaysInsideThePalette) {
    Page page{};
    // Only the low four bits count: 0xF9 gives 9, and 16, the first value past the palette, gives
    // 0.
    page[0] = 0xF9;
    page[1] = 16;
    const auto pixels = packed(page);
    EXPECT_TRUE(is_colour(pixels[0], 9));
    EXPECT_TRUE(is_colour(pixels[1], 0));
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, PackedPage,
                         testing::Values(NamedOrder{"ArgbWord", ByteOrder::argb_word},
                                         NamedOrder{"RgbaBytes", ByteOrder::rgba_bytes}),
                         CaseName{});

TEST(EgaPalette, HasTheEgaShape) {
    // Sixteen distinct colours; the bright half is the dim half with 85 added
    // to each channel, except that dim yellow is brown (green halved).
    std::set<std::uint32_t> distinct;
    // The set drops duplicates, so a size of 16 means that no two entries pack to the same word.
    for (const auto colour : EGA_PALETTE) distinct.insert(pack(colour, ByteOrder::argb_word));
    EXPECT_EQ(distinct.size(), 16u);
    for (std::size_t dim = 0; dim < 8; ++dim) {
        const Rgb d = EGA_PALETTE[dim];
        const Rgb b = EGA_PALETTE[dim + 8];
        // Brown's green is 85, but yellow's is 255, so the sum starts from 170 for this pair: 170
        // + 85 = 255.
        const std::uint8_t green = dim == 6 ? 170 : d.green;
        EXPECT_EQ(b,
                  (Rgb{static_cast<std::uint8_t>(d.red + 85), static_cast<std::uint8_t>(green + 85),
                       static_cast<std::uint8_t>(d.blue + 85)}))
            << "attribute " << dim + 8;
        for (const auto channel : {d.red, d.green, d.blue}) {
            EXPECT_TRUE(channel == 0 || channel == 170 || (dim == 6 && channel == 85)) << dim;
        }
    }
    // The loop replaces brown's green in the sum and accepts 0, 85 or 170 for it, so only this
    // line fixes it at 85.
    EXPECT_EQ(EGA_PALETTE[6], (Rgb{170, 85, 0}));
}

}  // namespace
