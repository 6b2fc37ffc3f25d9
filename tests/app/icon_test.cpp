#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "app/icon/icon_picture.h"
#include "app/icon/small_icon.h"
#include "app/window_icon.h"
#include "tests/png/png_reader.h"
#include "tests/support/case_name.h"
#include "tests/support/program_run.h"

namespace {

// Bytes in the order red, green, blue, alpha, as pixel_at returns them, so that whole pixels
// compare with ==.
constexpr std::array<std::uint8_t, 4> LIGHT_BLUE = {85, 85, 255, 255};
constexpr std::array<std::uint8_t, 4> BLACK = {0, 0, 0, 255};
constexpr std::array<std::uint8_t, 4> TRANSPARENT = {0, 0, 0, 0};

// The visual page once the whole drawing is done and playback has shown its
// first frame: page 1, finished.
const Page& finished_page() {
    // Built on the first call and kept, so the thousands of has_dot lookups share one run. The
    // lambda returns the page by value, which lets it outlive the ProgramRun that drew it.
    static const Page page = [] {
        ProgramRun run;
        run.memory.set_recording(false);
        // This has to be set before run_program. The one poll past DRAWING_POLLS takes the run
        // beyond the drawing into playback.
        run.keys().stop_after_polls(DRAWING_POLLS + 1);
        run.run_program();
        return run.display().page(1);
    }();
    return page;
}

// Any colour but 0 counts as a dot. The column and row must lie on the page, which is stored row
// after row.
bool has_dot(int column, int row) {
    return finished_page()[static_cast<std::size_t>(row * SCREEN_WIDTH + column)] != 0;
}

// Four bytes a pixel, row by row: in an icon 16 wide, x 3 and y 2 start at byte (2 * 16 + 3) * 4 =
// 140. The widening comes before the multiplication, and x and y must lie inside the icon.
std::array<std::uint8_t, 4> pixel_at(const PngPicture& icon, int x, int y) {
    const auto at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(icon.width) +
                     static_cast<std::size_t>(x)) *
                    4;
    return {icon.rgba[at], icon.rgba[at + 1], icon.rgba[at + 2], icon.rgba[at + 3]};
}

struct IconCase {
    std::string name;
    int size;
    std::string path;
};

// GoogleTest finds this through the namespace of IconCase and prints the name in a failure, not
// the object's raw bytes.
void PrintTo(const IconCase& c, std::ostream* out) {
    *out << c.name;
}

std::string installed_icon_path(int size) {
    const std::string dimensions = std::to_string(size) + "x" + std::to_string(size);
    return std::string(SPINDLES_ICON_DIR) + "/" + dimensions + "/apps/spindles.png";
}

// The installed icons, and the browser page's (its favicon and manifest), at
// the sizes that show the picture.
std::vector<IconCase> installed_icons() {
    std::vector<IconCase> cases;
    for (const int size : {SPINDLES_ICON_SIZES}) {
        if (size < icon::SMALLEST_PICTURE_ICON) continue;
        cases.push_back({"size_" + std::to_string(size), size, installed_icon_path(size)});
    }
    for (const int size : {SPINDLES_WEB_ICON_SIZES}) {
        if (size < icon::SMALLEST_PICTURE_ICON) continue;
        cases.push_back(
            {"page_" + std::to_string(size), size,
             std::string(SPINDLES_WEB_ICON_DIR) + "/spindles-" + std::to_string(size) + ".png"});
    }
    return cases;
}

// The picture's rectangle in the square icon: as wide as the icon, at the
// 4:3 shape, centred.
struct PictureArea {
    int top;
    int height;
};
// Size 48 gives top 6 and height 36, leaving 6 rows below. Both divisions round down, which is
// exact for multiples of 8; at size 10 the height would be 7, where the rounded picture tested
// further down has 8.
PictureArea picture_area(int size) {
    return {size / 8, size * 3 / 4};
}

class InstalledIcon : public ::testing::TestWithParam<IconCase> {
  protected:
    // A fatal failure here makes GoogleTest skip the test's body, so the bodies index pixels only
    // after a successful read.
    void SetUp() override {
        icon_ = read_png(GetParam().path);
        ASSERT_EQ(icon_.error, "") << GetParam().path;
    }
    PngPicture icon_;
};

TEST_P(InstalledIcon, IsASquarePngOfItsSize) {
    EXPECT_EQ(icon_.width, GetParam().size);
    EXPECT_EQ(icon_.height, GetParam().size);
    // A bad CRC does not set the read error, so it has to be asked for separately.
    EXPECT_TRUE(icon_.crcs_hold);
}

TEST_P(InstalledIcon, IsTransparentAboveAndBelowThePicture) {
    const int size = GetParam().size;
    const PictureArea area = picture_area(size);
    for (int y = 0; y < size; ++y) {
        if (y >= area.top && y < area.top + area.height) continue;
        for (int x = 0; x < size; ++x) {
            // Only alpha is compared; the colour bytes of a transparent pixel do not matter here.
            ASSERT_EQ(pixel_at(icon_, x, y)[3], 0) << "at " << x << "," << y;
        }
    }
}

// Every dot of the finished page lights the icon pixel its centre falls in.
TEST_P(InstalledIcon, IsLightBlueWhereThePageHasADot) {
    const int size = GetParam().size;
    const PictureArea area = picture_area(size);
    for (int row = 0; row < SCREEN_HEIGHT; ++row) {
        for (int column = 0; column < SCREEN_WIDTH; ++column) {
            // An empty spot proves nothing in this direction, as a neighbouring dot may light the
            // same icon pixel.
            if (!has_dot(column, row)) continue;
            // The dot's centre is column + 1/2; doubling both sides keeps the sum in integers. At
            // size 48, column 319 gives 639 * 48 / 640 = 47, the last icon column.
            const int x = (2 * column + 1) * size / (2 * SCREEN_WIDTH);
            const int y = area.top + (2 * row + 1) * area.height / (2 * SCREEN_HEIGHT);
            ASSERT_EQ(pixel_at(icon_, x, y), LIGHT_BLUE)
                << "the dot at " << column << "," << row << " is not at " << x << "," << y;
        }
    }
}

// Inside the picture every pixel is light blue or black, and light blue only
// where the page under it has a dot.
TEST_P(InstalledIcon, IsBlackWhereThePageHasNone) {
    const int size = GetParam().size;
    const PictureArea area = picture_area(size);
    int lit = 0;
    for (int y = 0; y < area.height; ++y) {
        for (int x = 0; x < size; ++x) {
            const auto pixel = pixel_at(icon_, x, area.top + y);
            ASSERT_TRUE(pixel == LIGHT_BLUE || pixel == BLACK) << "at " << x << "," << y;
            if (pixel != LIGHT_BLUE) continue;
            ++lit;
            // The page's pixels this icon pixel covers, even in part.
            bool dot_under = false;
            // Starts at the row holding the pixel's upper edge and stops before its lower edge.
            // With a height of 36 on a page of 200 rows, y = 1 covers rows 5 to 11.
            for (int row = y * SCREEN_HEIGHT / area.height;
                 row * area.height < (y + 1) * SCREEN_HEIGHT; ++row) {
                for (int column = x * SCREEN_WIDTH / size; column * size < (x + 1) * SCREEN_WIDTH;
                     ++column) {
                    dot_under = dot_under || has_dot(column, row);
                }
            }
            ASSERT_TRUE(dot_under) << "lit at " << x << "," << y << " over no dot";
        }
    }
    // At coarse sizes every pixel may have some dot under it, so an all-blue picture could pass
    // the checks above; at least one pixel must stay black.
    EXPECT_LT(lit, size * area.height) << "the whole picture is lit";
}

// Only paths are listed here. Files are opened in SetUp, so an unreadable one fails its own cases.
INSTANTIATE_TEST_SUITE_P(Sizes, InstalledIcon, ::testing::ValuesIn(installed_icons()), CaseName{});

// The installed icons too small for the picture, which would be a blob of
// blue there: a drawing made for the size.
std::vector<IconCase> small_icons() {
    std::vector<IconCase> cases;
    for (const int size : {SPINDLES_ICON_SIZES}) {
        if (size >= icon::SMALLEST_PICTURE_ICON) continue;
        cases.push_back({"size_" + std::to_string(size), size, installed_icon_path(size)});
    }
    return cases;
}

class SmallIcon : public InstalledIcon {
  protected:
    bool lit(int x, int y) const {
        const int size = GetParam().size;
        return x >= 0 && y >= 0 && x < size && y < size && pixel_at(icon_, x, y) == LIGHT_BLUE;
    }
    // The lit pixels in the columns [x0, x1) and rows [y0, y1).
    int lit_in(int x0, int x1, int y0, int y1) const {
        int count = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) count += lit(x, y) ? 1 : 0;
        }
        return count;
    }
};

TEST_P(SmallIcon, IsAnOpaqueSquareOfTheProgramsColours) {
    const int size = GetParam().size;
    ASSERT_EQ(icon_.width, size);
    ASSERT_EQ(icon_.height, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const auto pixel = pixel_at(icon_, x, y);
            ASSERT_TRUE(pixel == LIGHT_BLUE || pixel == BLACK) << "at " << x << "," << y;
        }
    }
}

// Enough lit pixels to show a shape, few enough to keep it, and most of them
// dots of their own, with no lit pixel beside them across or down.
TEST_P(SmallIcon, IsDotsRatherThanABlob) {
    const int size = GetParam().size;
    const int lit_pixels = lit_in(0, size, 0, size);
    EXPECT_GE(lit_pixels, 2 * size);
    EXPECT_LE(lit_pixels, size * size / 4);
    int alone = 0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            if (lit(x, y) && !lit(x - 1, y) && !lit(x + 1, y) && !lit(x, y - 1) && !lit(x, y + 1)) {
                ++alone;
            }
        }
    }
    EXPECT_GE(2 * alone, lit_pixels) << alone << " of " << lit_pixels << " lit pixels stand alone";
}

// What the picture is at a glance: a bright core where the four spindles
// meet, and rays of dots out to every edge.
TEST_P(SmallIcon, HasABrightCoreAndRaysToEveryEdge) {
    const int size = GetParam().size;
    const int middle = size / 2;
    EXPECT_GE(lit_in(middle - 2, middle + 2, middle - 2, middle + 2), 8)
        << "the middle 4 x 4 is not half lit";
    constexpr int BAND = 2;
    EXPECT_GE(lit_in(0, size, 0, BAND), 2) << "no ray reaches the top";
    EXPECT_GE(lit_in(0, size, size - BAND, size), 2) << "no ray reaches the bottom";
    EXPECT_GE(lit_in(0, BAND, 0, size), 2) << "no ray reaches the left";
    EXPECT_GE(lit_in(size - BAND, size, 0, size), 2) << "no ray reaches the right";
}

INSTANTIATE_TEST_SUITE_P(Sizes, SmallIcon, ::testing::ValuesIn(small_icons()), CaseName{});

// An icon is small: the picture's height is rounded to the nearest row, not
// down, at sizes where the two part (4.5 rows, 7.5, 13.5).
struct RoundedIcon {
    const char* name;
    int size;
    int top;
    int height;
};

void PrintTo(const RoundedIcon& icon, std::ostream* out) {
    *out << icon.name;
}

class RoundedIconPicture : public ::testing::TestWithParam<RoundedIcon> {};

TEST_P(RoundedIconPicture, TakesTheNearestWholeRow) {
    const RoundedIcon icon = GetParam();
    Page page{};
    // With every page pixel in colour 9, light blue, the edge between lit and transparent rows is
    // exactly the picture's edge.
    page.fill(9);
    const std::vector<std::uint8_t> rgba = icon::icon_pixels(page, icon.size);
    // Stops the test before the loops would index past a buffer that is too short.
    ASSERT_EQ(rgba.size(), static_cast<std::size_t>(icon.size * icon.size * 4));
    for (int y = 0; y < icon.size; ++y) {
        const bool inside = y >= icon.top && y < icon.top + icon.height;
        for (int x = 0; x < icon.size; ++x) {
            const auto at = static_cast<std::size_t>((y * icon.size + x) * 4);
            const std::array<std::uint8_t, 4> pixel = {rgba[at], rgba[at + 1], rgba[at + 2],
                                                       rgba[at + 3]};
            ASSERT_EQ(pixel, inside ? LIGHT_BLUE : TRANSPARENT) << "at " << x << "," << y;
        }
    }
}

// Six pixels: 4.5 rows become 5, and the one row left over halves to a top of 0. Ten: 7.5 become
// 8, top 1. Eighteen: 13.5 become 14, top 2.
INSTANTIATE_TEST_SUITE_P(Sizes, RoundedIconPicture,
                         ::testing::Values(RoundedIcon{"six_pixels", 6, 0, 5},
                                           RoundedIcon{"ten_pixels", 10, 1, 8},
                                           RoundedIcon{"eighteen_pixels", 18, 2, 14}),
                         CaseName{});

// The window's icon is the same picture as the installed icon of its size.
TEST(WindowIcon, IsTheInstalledIconOfItsSize) {
    const window::WindowIcon icon = window_icon();
    ASSERT_EQ(icon.width, icon.height);
    const std::string dimensions = std::to_string(icon.width) + "x" + std::to_string(icon.width);
    const PngPicture installed =
        read_png(std::string(SPINDLES_ICON_DIR) + "/" + dimensions + "/apps/spindles.png");
    ASSERT_EQ(installed.error, "");
    // std::equal takes its length from the first range alone, so the sizes must agree before it
    // runs.
    ASSERT_EQ(icon.rgba.size(), installed.rgba.size());
    EXPECT_TRUE(std::equal(icon.rgba.begin(), icon.rgba.end(), installed.rgba.begin()));
}

}  // namespace
