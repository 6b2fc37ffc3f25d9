// The PNG writer, read back by a reader of the tests' own.

#include "platform/png/png_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/png/png_reader.h"
#include "tests/support/scratch_folder.h"

namespace {

// The picture goes through a real file because read_png takes a path. The ofstream is a temporary
// that dies at the end of its statement, which flushes and closes the file before read_png opens
// it.
PngPicture written_and_read(int width, int height, const std::vector<std::uint8_t>& rgba) {
    const ScratchFolder folder;
    const std::string path = folder.string() + "/picture.png";
    const std::vector<std::uint8_t> file = png::png_file(width, height, rgba);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()),
               static_cast<std::streamsize>(file.size()));
    return read_png(path);
}

// Every channel distinct, so that a row or a pixel out of place, a channel
// swapped or alpha dropped shows.
TEST(PngFile, KeepsEveryPixelOfEveryRowInOrder) {
    const struct {
        const char* name;
        int width;
        int height;
    } sizes[] = {
        {"one pixel", 1, 1}, {"a row", 5, 1}, {"a column", 1, 4}, {"wider than tall", 3, 2}};
    for (const auto& size : sizes) {
        std::vector<std::uint8_t> rgba;
        // The largest picture has 3 x 2 x 4 = 24 bytes, and steps of 13 cut to a byte repeat only
        // after 256 of them, so no two bytes are equal. The last is 7 + 13 * 23 = 306, stored as
        // 50.
        for (int i = 0; i < size.width * size.height * 4; ++i) {
            rgba.push_back(static_cast<std::uint8_t>(7 + 13 * i));
        }
        const PngPicture picture = written_and_read(size.width, size.height, rgba);
        ASSERT_EQ(picture.error, "") << size.name;
        EXPECT_EQ(picture.width, size.width) << size.name;
        EXPECT_EQ(picture.height, size.height) << size.name;
        EXPECT_EQ(picture.bit_depth, 8) << size.name;
        EXPECT_EQ(picture.colour_type, 6) << size.name << ": RGBA";
        EXPECT_TRUE(picture.crcs_hold) << size.name;
        EXPECT_EQ(picture.rgba, rgba) << size.name;
    }
}

TEST(PngFile, RefusesPixelsThatDoNotMatchTheSize) {
    const struct {
        const char* name;
        int width;
        int height;
        // A 2 x 2 picture needs 16 bytes, so 15 and 17 miss by one on either side. For 0 x 2 the
        // count of 0 bytes agrees with the product, so only a check of the width itself can refuse
        // it.
        std::size_t bytes;
    } rows[] = {{"a byte short", 2, 2, 15},
                {"a byte over", 2, 2, 17},
                {"no width", 0, 2, 0},
                {"a negative height", 2, -1, 8}};
    for (const auto& row : rows) {
        const std::vector<std::uint8_t> rgba(row.bytes);
        EXPECT_THROW(png::png_file(row.width, row.height, rgba), std::invalid_argument) << row.name;
    }
}

}  // namespace
