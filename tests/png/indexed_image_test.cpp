// Palette pictures enlarged in blocks, read back by the tests' own reader
// (over zlib, which also holds the stream's checksum).

#include "platform/png/indexed_image.h"

#include <gtest/gtest.h>

#include <array>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/png/apng_reader.h"
#include "tests/support/case_name.h"

namespace {

// Sixteen colours, each channel of each one different from every other's.
std::vector<std::uint8_t> sixteen_colours() {
    std::vector<std::uint8_t> palette;
    for (int colour = 0; colour < 16; ++colour) {
        // Each channel steps by its own amount (up 16, down 15, up 7) and never leaves a byte's
        // range, so no two colours share a value in the same channel. Colour 2, for one, is 33,
        // 225, 114.
        palette.push_back(static_cast<std::uint8_t>(colour * 16 + 1));
        palette.push_back(static_cast<std::uint8_t>(255 - colour * 15));
        palette.push_back(static_cast<std::uint8_t>(colour * 7 + 100));
    }
    return palette;
}

struct ShapeCase {
    std::string name;
    int width;
    int height;
    // Bytes from one row to the next; those beyond `width` are not pixels.
    std::size_t stride;
    png::Blocks blocks;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name where it would
// otherwise dump the bytes of the struct.
void PrintTo(const ShapeCase& c, std::ostream* out) {
    *out << c.name;
}

class IndexedPicture : public testing::TestWithParam<ShapeCase> {};

// Neighbours of different colours, every colour at odd and even columns,
// and the bytes between rows a colour of their own that must not show.
TEST_P(IndexedPicture, ShowsEachPixelAsABlockOfItsColour) {
    const ShapeCase& shape = GetParam();
    // The pixels below are taken modulo 15 and so stop at 14, which leaves index 15 to the gaps
    // alone. It is still a valid palette entry, so a gap byte read as a pixel shows up as a wrong
    // colour.
    constexpr std::uint8_t NOT_A_PIXEL = 15;
    std::vector<std::uint8_t> pixels(shape.stride * static_cast<std::size_t>(shape.height),
                                     NOT_A_PIXEL);
    for (int y = 0; y < shape.height; ++y) {
        for (int x = 0; x < shape.width; ++x) {
            // A step right adds 7 and a step down adds 3, modulo 15, so a row starts 0, 7, 14, 6
            // and the next one 3, 10, 2. As 15 is odd, a colour that comes round again falls on a
            // column of the other parity, hence in the other half of a packed byte.
            pixels[static_cast<std::size_t>(y) * shape.stride + static_cast<std::size_t>(x)] =
                static_cast<std::uint8_t>((x * 7 + y * 3) % 15);
        }
    }
    const std::vector<std::uint8_t> palette = sixteen_colours();
    const ApngFile file = read_apng(png::indexed_png_file(
        {pixels.data(), shape.width, shape.height, shape.stride}, shape.blocks, palette));

    ASSERT_EQ(file.error, "");
    EXPECT_FALSE(file.animated);
    EXPECT_EQ(file.chunk_types, (std::vector<std::string>{"IHDR", "PLTE", "IDAT", "IEND"}));
    // The size has to be right before the loops below run: they divide its coordinates by the
    // block to index `pixels`, and a larger picture would lead them past its end.
    ASSERT_EQ(file.width, shape.width * shape.blocks.across);
    ASSERT_EQ(file.height, shape.height * shape.blocks.down);
    // Four bits name sixteen colours and put two pixels in a byte, so a row of odd width, such as
    // 3 pixels in blocks of 3, ends in half a byte.
    EXPECT_EQ(file.bit_depth, 4);
    EXPECT_EQ(file.colour_type, 3) << "a palette";
    ASSERT_EQ(file.palette.size(), 16u);
    for (std::size_t i = 0; i < 16; ++i) {
        EXPECT_EQ(file.palette[i], (std::array<std::uint8_t, 3>{palette[3 * i], palette[3 * i + 1],
                                                                palette[3 * i + 2]}))
            << "colour " << i;
    }
    for (int y = 0; y < file.height; ++y) {
        for (int x = 0; x < file.width; ++x) {
            // Whole-number division leads from a pixel of the picture back to its source. With
            // blocks of 3 by 2 and a stride of 7, pixel (7, 3) comes from column 2 of row 1, byte
            // 9, which holds (14 + 3) % 15 = 2.
            const std::size_t colour =
                pixels[static_cast<std::size_t>(y / shape.blocks.down) * shape.stride +
                       static_cast<std::size_t>(x / shape.blocks.across)];
            const std::array<std::uint8_t, 4> want = {palette[3 * colour], palette[3 * colour + 1],
                                                      palette[3 * colour + 2], 255};
            // Stops at the first wrong pixel, since the largest shape has 1600 by 1200 of them to
            // report.
            ASSERT_EQ(rgba_at(file.still_picture, file.width, x, y), want)
                << "pixel (" << x << ", " << y << ")";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, IndexedPicture,
                         testing::Values(ShapeCase{"OnePixel", 1, 1, 1, {1, 1}},
                                         ShapeCase{"OddWidthAsItIs", 5, 3, 5, {1, 1}},
                                         ShapeCase{"EvenWidthAsItIs", 6, 2, 8, {1, 1}},
                                         ShapeCase{"OddBlocksOddWidth", 3, 2, 7, {3, 2}},
                                         ShapeCase{"EvenBlocksOddWidth", 3, 4, 3, {2, 3}},
                                         // A block wider than a word of the row's bytes.
                                         ShapeCase{"WideBlocks", 3, 2, 4, {19, 1}},
                                         // The 4:3 picture of a whole page, taller than zlib's
                                         // window and its checksum's span of sums.
                                         ShapeCase{"PageAtFourByThree", 320, 200, 320, {5, 6}}),
                         CaseName{});

TEST(IndexedPictureRefusals, NoPixelsNoBlocksOrNoPalette) {
    const std::vector<std::uint8_t> pixels(16, 1);
    const std::vector<std::uint8_t> colours = sixteen_colours();
    // Each row spoils one of the three arguments and keeps the other two usable, so a missing
    // exception points at the check for that argument.
    const struct {
        const char* name;
        png::IndexedPixels pixels;
        png::Blocks blocks;
        std::vector<std::uint8_t> palette;
    } rows[] = {
        {"no pixels", {nullptr, 2, 2, 2}, {1, 1}, colours},
        {"no width", {pixels.data(), 0, 2, 2}, {1, 1}, colours},
        {"no height", {pixels.data(), 2, 0, 2}, {1, 1}, colours},
        {"rows closer than their width", {pixels.data(), 4, 2, 3}, {1, 1}, colours},
        {"no width of block", {pixels.data(), 2, 2, 2}, {0, 1}, colours},
        {"no height of block", {pixels.data(), 2, 2, 2}, {1, -1}, colours},
        {"no colour", {pixels.data(), 2, 2, 2}, {1, 1}, {}},
        {"part of a colour", {pixels.data(), 2, 2, 2}, {1, 1}, {1, 2, 3, 4}},
        {"17 colours", {pixels.data(), 2, 2, 2}, {1, 1}, std::vector<std::uint8_t>(17 * 3, 0)},
    };
    for (const auto& row : rows) {
        // Another type of exception fails as well as none, and the loop goes on, so one run names
        // every row that was not refused.
        EXPECT_THROW(png::indexed_png_file(row.pixels, row.blocks, row.palette),
                     std::invalid_argument)
            << row.name;
    }
}

}  // namespace
