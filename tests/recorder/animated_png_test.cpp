/*
 * Records pages with AnimatedPng into memory, reads the bytes back with read_apng and compares the
 * file's chunks, frames and composed pictures with the pages that went in. A test adds its pages
 * first and then decodes, because decoding finishes the recording and nothing can be added after
 * that. The size, composition and rectangle tests take their cases from tables covering both pixel
 * scales. The others cover the play count, how showings become frame delays, and the calls that
 * the recorder must refuse.
 */
#include "platform/recorder/animated_png.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "tests/recorder/apng_reader.h"
#include "tests/recorder/recorded_pages.h"
#include "tests/support/case_name.h"

namespace {

using recorder::AnimatedPng;
using recorder::FOUR_BY_THREE;
using recorder::PAGE_AS_IT_IS;
using recorder::PixelScale;
using recorder::Plays;

// A scale, with the size and the pixel aspect that the file must state for it.
struct SizeCase {
    std::string name;
    PixelScale scale;
    int width;
    int height;
    // The pixel's aspect as pixels per unit: across, down.
    std::uint32_t per_unit_across;
    std::uint32_t per_unit_down;
};

// GoogleTest finds this by argument-dependent lookup and describes a case by its name instead of
// dumping the struct's bytes.
void PrintTo(const SizeCase& c, std::ostream* out) {
    *out << c.name;
}

// Both files show a 4:3 picture. As it is, 320 / 6 = 53.3 units across and 200 / 5 = 40 down;
// enlarged, 320 * 5 = 1600 by 200 * 6 = 1200 square pixels.
const SizeCase SIZES[] = {
    // A page pixel 1.2 times as tall as wide: 6 across a unit, 5 down.
    {"PageAsItIs", PAGE_AS_IT_IS, 320, 200, 6, 5},
    // Each page pixel 5 x 6 square pixels.
    {"FourByThree", FOUR_BY_THREE, 1600, 1200, 1, 1},
};

// The tests pair pictures[i], the whole canvas, with file.frames[i], which may cover only a part
// of it.
struct Decoded {
    ApngFile file;
    std::vector<std::vector<std::uint8_t>> pictures;
};

// An animated PNG written to memory.
struct InMemory {
    InMemory(PixelScale scale, Plays plays) : png(scale, plays, bytes) {}

    // Call it once for each recording: a second finish() throws. The visitor is called while
    // read_apng runs, so the pictures are taken out only after it has returned.
    Decoded decode() {
        png.finish();
        Decoded decoded;
        ComposedPictures composed;
        decoded.file = read_apng(bytes.bytes(), composed.visitor());
        decoded.pictures = std::move(composed.pictures);
        return decoded;
    }

    // Must stay above `png`: members are built in the order of their declaration, and `png` is
    // given these bytes when it is built.
    recorder::MemoryBytes bytes;
    AnimatedPng png;
};

class RecordingSize : public testing::TestWithParam<SizeCase> {};

TEST_P(RecordingSize, IsA4BitPaletteImageOfThePaletteAndTheAspect) {
    InMemory recording(GetParam().scale, Plays::once);
    recording.png.add(Page{}, 1);
    const ApngFile file = recording.decode().file;
    ASSERT_EQ(file.error, "");
    EXPECT_EQ(file.width, GetParam().width);
    EXPECT_EQ(file.height, GetParam().height);
    EXPECT_EQ(file.bit_depth, 4);
    EXPECT_EQ(file.colour_type, 3);
    // An ASSERT, so that the loop below does not index a palette that is too short.
    ASSERT_EQ(file.palette.size(), EGA_RGB.size());
    for (std::size_t i = 0; i < EGA_RGB.size(); ++i) EXPECT_EQ(file.palette[i], EGA_RGB[i]) << i;
    ASSERT_TRUE(file.pixels_per_unit.has_value());
    EXPECT_EQ(file.pixels_per_unit->across, GetParam().per_unit_across);
    EXPECT_EQ(file.pixels_per_unit->down, GetParam().per_unit_down);
    EXPECT_EQ(file.pixels_per_unit->unit, 0) << "a ratio, not a size";
    // The exact list fixes the order as well as the contents. The single fcTL stands before IDAT,
    // which makes the default image the first frame, so a recording of one page needs no fdAT.
    EXPECT_EQ(file.chunk_types,
              (std::vector<std::string>{"IHDR", "PLTE", "pHYs", "acTL", "fcTL", "IDAT", "IEND"}));
}

TEST_P(RecordingSize, FramesComposeToThePagesForTheirRefreshes) {
    InMemory recording(GetParam().scale, Plays::once);
    const std::vector<Shown> shown = varied_pages();
    for (const Shown& s : shown) recording.png.add(s.page, s.refreshes);
    const Decoded decoded = recording.decode();
    ASSERT_EQ(decoded.file.error, "");
    // One frame for each page holds only while varied_pages() has no two equal neighbours, which
    // would share a frame, and no showing above 65535 refreshes, which would take several.
    ASSERT_EQ(decoded.file.frames.size(), shown.size());
    EXPECT_EQ(decoded.file.frames_said, shown.size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(where_picture_differs(decoded.pictures[i], shown[i].page, GetParam().scale), "")
            << "frame " << i;
        EXPECT_EQ(decoded.file.frames[i].delay_numerator, shown[i].refreshes) << "frame " << i;
        // A delay is a fraction of a second, so a refresh counts as 1/60 s.
        EXPECT_EQ(decoded.file.frames[i].delay_denominator, 60) << "frame " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, RecordingSize, testing::ValuesIn(SIZES), CaseName{});

TEST(AnimatedPngPlays, OnceOrForEver) {
    InMemory once(PAGE_AS_IT_IS, Plays::once);
    once.png.add(Page{}, 1);
    EXPECT_EQ(once.decode().file.plays, 1u);
    InMemory loop(PAGE_AS_IT_IS, Plays::for_ever);
    loop.png.add(Page{}, 1);
    EXPECT_EQ(loop.decode().file.plays, 0u) << "0 plays is for ever";
}

// One change to a blank page. Of `frame` only the position and size are compared; its other fields
// keep their defaults.
struct RectangleCase {
    std::string name;
    PixelScale scale;
    std::vector<PagePixel> changed;
    ApngFrame frame;  // where the frame of the change goes, in the file's pixels
};

void PrintTo(const RectangleCase& c, std::ostream* out) {
    *out << c.name;
}

class ChangedRectangle : public testing::TestWithParam<RectangleCase> {};

TEST_P(ChangedRectangle, IsTheFrameOfAChange) {
    InMemory recording(GetParam().scale, Plays::once);
    recording.png.add(Page{}, 1);
    Page changed{};
    for (const PagePixel& pixel : GetParam().changed) {
        // A page holds its pixels row by row from the top. Pixels not named stay 0, as on the page
        // before, so the second frame has only the named ones to cover.
        changed[static_cast<std::size_t>(pixel.y * SCREEN_WIDTH + pixel.x)] = pixel.colour;
    }
    recording.png.add(changed, 1);
    const ApngFile file = recording.decode().file;
    ASSERT_EQ(file.error, "");
    ASSERT_EQ(file.frames.size(), 2u);
    const ApngFrame& first = file.frames[0];
    EXPECT_EQ(first.x, 0u);
    EXPECT_EQ(first.y, 0u);
    EXPECT_EQ(first.width, static_cast<std::uint32_t>(file.width)) << "the first is all of it";
    EXPECT_EQ(first.height, static_cast<std::uint32_t>(file.height));
    const ApngFrame& frame = file.frames[1];
    EXPECT_EQ(frame.x, GetParam().frame.x);
    EXPECT_EQ(frame.y, GetParam().frame.y);
    EXPECT_EQ(frame.width, GetParam().frame.width);
    EXPECT_EQ(frame.height, GetParam().frame.height);
}

ApngFrame at(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height) {
    ApngFrame frame;
    frame.x = x;
    frame.y = y;
    frame.width = width;
    frame.height = height;
    return frame;
}

// Enlarging multiplies x and width by 5, y and height by 6: pixel (7, 3) goes to (35, 18). The two
// pixels span x 10 to 12 and y 20 to 25, so 3 x 6, or 15 x 36 enlarged; each of them gives one
// left or top edge. The last pixel ends flush with the canvas, at 1595 + 5 = 1600 and 1194 + 6 =
// 1200.
INSTANTIATE_TEST_SUITE_P(
    Changes, ChangedRectangle,
    testing::Values(
        RectangleCase{"OnePixel", PAGE_AS_IT_IS, {{7, 3, 9}}, at(7, 3, 1, 1)},
        RectangleCase{"OnePixelEnlarged", FOUR_BY_THREE, {{7, 3, 9}}, at(35, 18, 5, 6)},
        RectangleCase{"LastPixelEnlarged", FOUR_BY_THREE, {{319, 199, 9}}, at(1595, 1194, 5, 6)},
        RectangleCase{"TwoPixels", PAGE_AS_IT_IS, {{12, 20, 9}, {10, 25, 9}}, at(10, 20, 3, 6)},
        RectangleCase{
            "TwoPixelsEnlarged", FOUR_BY_THREE, {{12, 20, 9}, {10, 25, 9}}, at(50, 120, 15, 36)}),
    CaseName{});

// The dot's showings of 1, 2 and 4 refreshes add up to 7, and losing any one of them gives another
// sum. The closing blank page equals the first but not its neighbour, so it gets a frame of its
// own, the third.
TEST(AnimatedPngFrames, APageEqualToTheOneBeforeLengthensItsFrame) {
    const Page dot = page_with({{5, 5, 9}});
    InMemory recording(PAGE_AS_IT_IS, Plays::once);
    recording.png.add(Page{}, 1);
    recording.png.add(dot, 1);
    recording.png.add(dot, 2);
    recording.png.add(dot, 4);
    recording.png.add(Page{}, 1);
    const Decoded decoded = recording.decode();
    ASSERT_EQ(decoded.file.error, "");
    ASSERT_EQ(decoded.file.frames.size(), 3u);
    EXPECT_EQ(decoded.file.frames[1].delay_numerator, 7);
    EXPECT_EQ(where_picture_differs(decoded.pictures[1], dot, PAGE_AS_IT_IS), "");
}

// A delay holds at most 65535 refreshes (18 minutes): a page shown longer
// goes on in frames that change nothing, which add up to its time.
TEST(AnimatedPngFrames, AShowingLongerThanADelayGoesOnUnchanged) {
    const Page dot = page_with({{0, 0, 12}, {200, 100, 9}});
    InMemory recording(FOUR_BY_THREE, Plays::once);
    recording.png.add(Page{}, 3);
    recording.png.add(dot, 2 * 65535 + 5);
    recording.png.add(Page{}, 1);
    const Decoded decoded = recording.decode();
    ASSERT_EQ(decoded.file.error, "");
    ASSERT_EQ(decoded.file.frames.size(), 5u);
    // The 131075 refreshes split into 65535 + 65535 + 5. The 3 before and the 1 after show that
    // the neighbouring pages keep their own time.
    const std::uint16_t delays[] = {3, 65535, 65535, 5, 1};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(decoded.file.frames[i].delay_numerator, delays[i]) << "frame " << i;
    }
    // Frames 1 to 3 all belong to the dot, so the canvas must look the same after each of them.
    for (std::size_t i = 1; i < 4; ++i) {
        EXPECT_EQ(where_picture_differs(decoded.pictures[i], dot, FOUR_BY_THREE), "")
            << "frame " << i;
    }
    EXPECT_EQ(where_picture_differs(decoded.pictures[4], Page{}, FOUR_BY_THREE), "");
}

TEST(AnimatedPngRefusals, APageShownForNoRefresh) {
    InMemory recording(PAGE_AS_IT_IS, Plays::once);
    EXPECT_THROW(recording.png.add(Page{}, 0), std::invalid_argument);
}

TEST(AnimatedPngRefusals, AFileOfNoPage) {
    InMemory recording(PAGE_AS_IT_IS, Plays::once);
    // has_frames() tells beforehand whether finish() has a page to write; without one, finish()
    // throws.
    EXPECT_FALSE(recording.png.has_frames());
    EXPECT_THROW(recording.png.finish(), std::logic_error);
}

TEST(AnimatedPngRefusals, APageAfterTheEnd) {
    InMemory recording(PAGE_AS_IT_IS, Plays::once);
    recording.png.add(Page{}, 1);
    // Finishing is final: a further page and a second finish() are both a logic_error, unlike the
    // invalid_argument for a showing of 0 refreshes.
    recording.png.finish();
    EXPECT_THROW(recording.png.add(Page{}, 1), std::logic_error);
    EXPECT_THROW(recording.png.finish(), std::logic_error);
}

}  // namespace
