#include "platform/terminal/braille_encoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "platform/terminal/terminal_colour.h"
#include "tests/support/case_name.h"

namespace terminal {
namespace {

// The dots of an encoded grid, as one bitmap of 2 x 4 dots per cell, so that
// a test can ask where dots are lit without knowing the braille bit order.
class DotPicture {
  public:
    DotPicture(const BrailleEncoder& encoder, const std::vector<BrailleCell>& cells)
        : width_(encoder.columns() * 2), height_(encoder.rows() * 4) {
        static constexpr int BIT_COLUMN[8] = {0, 0, 0, 1, 1, 1, 0, 1};
        static constexpr int BIT_ROW[8] = {0, 1, 2, 0, 1, 2, 3, 3};
        lit_.assign(static_cast<std::size_t>(width_ * height_), false);
        for (int row = 0; row < encoder.rows(); ++row) {
            for (int column = 0; column < encoder.columns(); ++column) {
                const BrailleCell cell =
                    cells[static_cast<std::size_t>(row * encoder.columns() + column)];
                for (int bit = 0; bit < 8; ++bit) {
                    if ((cell.dots >> bit) & 1) {
                        set(column * 2 + BIT_COLUMN[bit], row * 4 + BIT_ROW[bit]);
                    }
                }
            }
        }
    }

    int width() const { return width_; }
    int height() const { return height_; }
    bool lit(int x, int y) const { return lit_[static_cast<std::size_t>(y * width_ + x)]; }

    int count() const { return static_cast<int>(std::count(lit_.begin(), lit_.end(), true)); }

    struct Box {
        int left, top, right, bottom;  // inclusive
    };
    Box bounds() const {
        Box box{width_, height_, -1, -1};
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x) {
                if (!lit(x, y)) continue;
                box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x),
                       std::max(box.bottom, y)};
            }
        }
        return box;
    }

  private:
    void set(int x, int y) { lit_[static_cast<std::size_t>(y * width_ + x)] = true; }

    int width_;
    int height_;
    std::vector<bool> lit_;
};

Page blank_page() {
    return Page{};
}

void set_pixel(Page& page, int x, int y, std::uint8_t attribute) {
    page[static_cast<std::size_t>(y * SCREEN_WIDTH + x)] = attribute;
}

// --- A lone pixel in the middle of each of the eight dot places -------------

// 40 x 15 cells are 80 x 60 dots, exactly the picture: a dot is 4 pixels wide
// and 10/3 pixels tall, so the pixel under a dot's middle is in no other dot.
constexpr int SMALL_COLUMNS = 40;
constexpr int SMALL_ROWS = 15;

struct DotPlace {
    const char* name;
    int dot_column;  // within the cell
    int dot_row;
    char32_t character;
};

void PrintTo(const DotPlace& place, std::ostream* out) {
    *out << place.name;
}

class LonePixelDot : public ::testing::TestWithParam<DotPlace> {};

TEST_P(LonePixelDot, GivesTheBrailleCharacterOfThatDotInThatCell) {
    const DotPlace place = GetParam();
    constexpr int CELL_COLUMN = 7;
    constexpr int CELL_ROW = 5;
    const int dot_x = CELL_COLUMN * 2 + place.dot_column;
    const int dot_y = CELL_ROW * 4 + place.dot_row;
    const int pixel_x = dot_x * 4 + 2;
    const int pixel_y = (dot_y * 20 + 10) / 6;  // (dot_y + 0.5) * 200 / 60

    Page page = blank_page();
    set_pixel(page, pixel_x, pixel_y, 9);
    const BrailleEncoder encoder(SMALL_COLUMNS, SMALL_ROWS);
    const auto cells = encoder.encode(page);

    for (int row = 0; row < SMALL_ROWS; ++row) {
        for (int column = 0; column < SMALL_COLUMNS; ++column) {
            const BrailleCell cell = cells[static_cast<std::size_t>(row * SMALL_COLUMNS + column)];
            if (row == CELL_ROW && column == CELL_COLUMN) {
                EXPECT_EQ(cell.character(), place.character);
                EXPECT_EQ(cell.colour, 12) << "light blue is bright blue on a terminal";
            } else {
                EXPECT_EQ(cell, BrailleCell{}) << "cell " << column << "," << row;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    BrailleDots, LonePixelDot,
    ::testing::Values(DotPlace{"dot1", 0, 0, U'\u2801'}, DotPlace{"dot2", 0, 1, U'\u2802'},
                      DotPlace{"dot3", 0, 2, U'\u2804'}, DotPlace{"dot7", 0, 3, U'\u2840'},
                      DotPlace{"dot4", 1, 0, U'\u2808'}, DotPlace{"dot5", 1, 1, U'\u2810'},
                      DotPlace{"dot6", 1, 2, U'\u2820'}, DotPlace{"dot8", 1, 3, U'\u2880'}),
    CaseName{});

// --- Terminal sizes -----------------------------------------------------------

struct TerminalSize {
    const char* name;
    int columns;
    int rows;
};

void PrintTo(const TerminalSize& size, std::ostream* out) {
    *out << size.columns << "x" << size.rows;
}

const auto TERMINAL_SIZES = ::testing::Values(
    TerminalSize{"tiny_1x1", 1, 1}, TerminalSize{"small_20x6", 20, 6},
    TerminalSize{"classic_80x24", 80, 24}, TerminalSize{"odd_81x25", 81, 25},
    TerminalSize{"tall_40x60", 40, 60}, TerminalSize{"one_dot_per_pixel_160x60", 160, 60},
    TerminalSize{"large_250x80", 250, 80}, TerminalSize{"huge_400x130", 400, 130});

class AtTerminalSize : public ::testing::TestWithParam<TerminalSize> {
  protected:
    BrailleEncoder encoder{GetParam().columns, GetParam().rows};

    DotPicture encode(const Page& page) const { return DotPicture(encoder, encoder.encode(page)); }
};

TEST_P(AtTerminalSize, GridHasOneCellPerTerminalCell) {
    EXPECT_EQ(encoder.columns(), GetParam().columns);
    EXPECT_EQ(encoder.rows(), GetParam().rows);
    EXPECT_EQ(encoder.encode(blank_page()).size(),
              static_cast<std::size_t>(GetParam().columns * GetParam().rows));
}

// A pixel moving along a row and down a column is never lost (it would blink
// as the dots stream), and its dot moves the same way.
TEST_P(AtTerminalSize, LonePixelAlwaysLightsADotThatFollowsIt) {
    int previous_left = -1;
    for (int x = 0; x < SCREEN_WIDTH; ++x) {
        Page page = blank_page();
        set_pixel(page, x, 117, 9);
        const DotPicture dots = encode(page);
        ASSERT_GT(dots.count(), 0) << "pixel " << x << ",117 lost";
        const auto box = dots.bounds();
        EXPECT_GE(box.left, previous_left) << "pixel " << x;
        previous_left = box.left;
    }
    int previous_top = -1;
    for (int y = 0; y < SCREEN_HEIGHT; ++y) {
        Page page = blank_page();
        set_pixel(page, 203, y, 9);
        const DotPicture dots = encode(page);
        ASSERT_GT(dots.count(), 0) << "pixel 203," << y << " lost";
        const auto box = dots.bounds();
        EXPECT_GE(box.top, previous_top) << "pixel 203," << y;
        previous_top = box.top;
    }
}

// Corners are where an off-by-one would drop a pixel off the picture.
TEST_P(AtTerminalSize, CornerPixelsSurvive) {
    const int corners[4][2] = {{0, 0},
                               {SCREEN_WIDTH - 1, 0},
                               {0, SCREEN_HEIGHT - 1},
                               {SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1}};
    for (const auto& corner : corners) {
        Page page = blank_page();
        set_pixel(page, corner[0], corner[1], 15);
        EXPECT_GT(encode(page).count(), 0) << "corner " << corner[0] << "," << corner[1];
    }
}

// The whole picture lit shows where it lies: as large as fits at 4:3 on
// square dots, centred.
TEST_P(AtTerminalSize, PictureIsTheLargestCentredFourByThreeRectangle) {
    Page page{};
    page.fill(7);
    const DotPicture dots = encode(page);
    const auto box = dots.bounds();
    const int width = box.right - box.left + 1;
    const int height = box.bottom - box.top + 1;
    EXPECT_EQ(dots.count(), width * height) << "the picture has holes";

    const bool fills_width = width == dots.width();
    const bool fills_height = height == dots.height();
    EXPECT_TRUE(fills_width || fills_height);
    EXPECT_NEAR(width * double{PICTURE_SHAPE_HEIGHT}, height * double{PICTURE_SHAPE_WIDTH}, 4.0)
        << width << " x " << height << " dots";

    const int left_margin = box.left;
    const int right_margin = dots.width() - 1 - box.right;
    const int top_margin = box.top;
    const int bottom_margin = dots.height() - 1 - box.bottom;
    EXPECT_LE(std::abs(left_margin - right_margin), 1);
    EXPECT_LE(std::abs(top_margin - bottom_margin), 1);
}

// Left half red, right half green: a cell wholly on one side takes that
// side's colour at every scale; only cells at the seam may take either.
TEST_P(AtTerminalSize, CellsTakeTheColourOfThePixelsTheyShow) {
    Page page{};
    for (int y = 0; y < SCREEN_HEIGHT; ++y) {
        for (int x = 0; x < SCREEN_WIDTH; ++x) set_pixel(page, x, y, x < SCREEN_WIDTH / 2 ? 4 : 2);
    }
    const auto cells = encoder.encode(page);
    const auto box = DotPicture(encoder, cells).bounds();
    const int seam = (box.left + box.right + 1) / 2;  // first dot column of the right half
    for (int row = 0; row < encoder.rows(); ++row) {
        for (int column = 0; column < encoder.columns(); ++column) {
            const BrailleCell cell =
                cells[static_cast<std::size_t>(row * encoder.columns() + column)];
            if (cell.dots == 0) continue;
            const int first_dot = column * 2;
            const int last_dot = first_dot + 1;
            if (last_dot < seam - 1) {
                ASSERT_EQ(cell.colour, 1) << "cell " << column << "," << row << " left of the seam";
            } else if (first_dot > seam) {
                ASSERT_EQ(cell.colour, 2)
                    << "cell " << column << "," << row << " right of the seam";
            } else {
                ASSERT_TRUE(cell.colour == 1 || cell.colour == 2)
                    << "cell " << column << "," << row;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, AtTerminalSize, TERMINAL_SIZES, CaseName{});

// Dots are coarse: the picture's side is rounded to the nearest dot, not
// down, at sizes where the two part (426.7 dots across, 61.5 down).
struct RoundedSize {
    const char* name;
    int columns;
    int rows;
    DotPicture::Box picture;
};

void PrintTo(const RoundedSize& size, std::ostream* out) {
    *out << size.name;
}

class RoundedPicture : public ::testing::TestWithParam<RoundedSize> {};

TEST_P(RoundedPicture, TakesTheNearestWholeDot) {
    const RoundedSize size = GetParam();
    const BrailleEncoder encoder(size.columns, size.rows);
    Page page{};
    page.fill(7);
    const auto box = DotPicture(encoder, encoder.encode(page)).bounds();
    EXPECT_EQ(
        std::tie(box.left, box.top, box.right, box.bottom),
        std::tie(size.picture.left, size.picture.top, size.picture.right, size.picture.bottom));
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, RoundedPicture,
    ::testing::Values(RoundedSize{"bars_beside_250x80", 250, 80, {36, 0, 462, 319}},
                      RoundedSize{"bars_above_41x50", 41, 50, {0, 69, 81, 130}}),
    CaseName{});

TEST(BrailleEncoderTest, EmptyTerminalGivesNoCells) {
    const BrailleEncoder encoder(0, 24);
    EXPECT_EQ(encoder.columns(), 0);
    EXPECT_EQ(encoder.rows(), 0);
    Page page{};
    page.fill(9);
    EXPECT_TRUE(encoder.encode(page).empty());
}

TEST(BrailleEncoderTest, BlankPageGivesBlankCells) {
    const BrailleEncoder encoder(80, 24);
    for (const BrailleCell& cell : encoder.encode(blank_page())) {
        ASSERT_EQ(cell, BrailleCell{});
        ASSERT_EQ(cell.character(), U'\u2800');
    }
}

// --- Colour of a cell -----------------------------------------------------------

struct ColourCase {
    const char* name;
    std::vector<std::uint8_t> attributes;  // of lit pixels in one cell
    std::uint8_t expected_terminal_colour;
};

void PrintTo(const ColourCase& colour_case, std::ostream* out) {
    *out << colour_case.name;
}

class CellColour : public ::testing::TestWithParam<ColourCase> {};

// At 40 x 15 a cell is 8 x 13 pixels (rounded); pixels 0..7 of row 0 all fall
// into the top left cell.
TEST_P(CellColour, IsTheCommonestColourOfItsLitPixels) {
    Page page = blank_page();
    int x = 0;
    for (const std::uint8_t attribute : GetParam().attributes) set_pixel(page, x++, 0, attribute);
    const auto cells = BrailleEncoder(SMALL_COLUMNS, SMALL_ROWS).encode(page);
    EXPECT_NE(cells[0].dots, 0);
    EXPECT_EQ(cells[0].colour, GetParam().expected_terminal_colour);
    EXPECT_EQ(cells[1], BrailleCell{});
}

INSTANTIATE_TEST_SUITE_P(
    Colours, CellColour,
    ::testing::Values(ColourCase{"light_blue_alone", {9}, 12}, ColourCase{"red_alone", {4}, 1},
                      ColourCase{"brown_is_yellow", {6}, 3},
                      ColourCase{"majority_wins", {4, 9, 9, 0, 4, 9}, 12},
                      ColourCase{"black_pixels_do_not_vote", {0, 0, 0, 0, 0, 14}, 11},
                      ColourCase{"tie_goes_to_bright_half", {1, 9}, 12},
                      ColourCase{"dark_grey_is_lit", {8}, 8}),
    CaseName{});

TEST(TerminalColourTest, SwapsRedAndBlueOfEveryAttribute) {
    // EGA: black blue green cyan red magenta brown grey, then the bright ones.
    // ANSI: black red green yellow blue magenta cyan white, likewise.
    const std::uint8_t expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
    for (std::uint8_t attribute = 0; attribute < 16; ++attribute) {
        EXPECT_EQ(terminal_colour(attribute), expected[attribute]) << "attribute " << +attribute;
    }
}

}  // namespace
}  // namespace terminal
