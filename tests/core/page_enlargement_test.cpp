#include "platform/core/page_enlargement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <ostream>
#include <random>
#include <vector>

#include "platform/core/ega_palette.h"
#include "platform/core/pixel_packing.h"
#include "tests/support/case_name.h"

namespace {

constexpr std::uint8_t DOT = 9;  // light blue, as the program's dots
constexpr double ONE = ENLARGEMENT_WEIGHT_ONE;

// One axis: page pixels shown as output pixels.
struct Axis {
    const char* name;
    int page_size;
    int output_size;
};

void PrintTo(const Axis& axis, std::ostream* out) {
    *out << axis.name;
}

class EnlargementTable : public testing::TestWithParam<Axis> {
  protected:
    double scale() const { return double(GetParam().output_size) / GetParam().page_size; }
    // Whether the filter after the whole factor shrinks (or keeps) the size.
    bool shrinks() const { return std::round(scale()) >= scale(); }
};

// Each page pixel's light: the output pixels' shares of it, in output pixels.
std::vector<double> light_of_each_page_pixel(const EnlargementTaps& taps, int page_size) {
    std::vector<double> light(std::size_t(page_size), 0.0);
    for (std::size_t x = 0; x < taps.first.size(); ++x) {
        light[taps.first[x]] += (ONE - taps.next_weight[x]) / ONE;
        if (taps.next_weight[x] != 0) light[taps.first[x] + 1u] += taps.next_weight[x] / ONE;
    }
    return light;
}

TEST_P(EnlargementTable, RunsOverEveryPagePixelInOrderAndStaysInsideThePage) {
    const auto axis = GetParam();
    const EnlargementTaps taps = enlargement_taps(axis.page_size, axis.output_size);
    ASSERT_EQ(taps.first.size(), std::size_t(axis.output_size));
    ASSERT_EQ(taps.next_weight.size(), std::size_t(axis.output_size));
    EXPECT_EQ(taps.first.front(), 0);
    EXPECT_EQ(taps.first.back() + (taps.next_weight.back() != 0 ? 1 : 0), axis.page_size - 1);
    for (std::size_t x = 0; x < taps.first.size(); ++x) {
        EXPECT_LT(taps.next_weight[x], ENLARGEMENT_WEIGHT_ONE) << "at " << x;
        if (taps.next_weight[x] != 0) {
            EXPECT_LT(taps.first[x] + 1, axis.page_size) << "mixes past the page's end at " << x;
        }
        if (x > 0) {
            ASSERT_GE(taps.first[x], taps.first[x - 1]) << "out of order at " << x;
            // Never a page pixel skipped.
            ASSERT_LE(taps.first[x], taps.first[x - 1] + 1) << "skips at " << x;
        }
    }
}

// No row (or column) taller than another: every page pixel away from the
// edges of the picture carries the same light, the scale's, within a fifth
// of an output pixel. Nearest-neighbour alone would give some rows one
// output pixel more than others.
TEST_P(EnlargementTable, EveryPagePixelCarriesTheSameLight) {
    const auto axis = GetParam();
    const auto light = light_of_each_page_pixel(enlargement_taps(axis.page_size, axis.output_size),
                                                axis.page_size);
    for (std::size_t p = 1; p + 1 < light.size(); ++p) {
        EXPECT_NEAR(light[p], scale(), 0.2) << "page pixel " << p;
    }
}

// An edge between two page pixels blurs by at most one output pixel: only
// output pixels whose centres lie within one pixel of the edge mix the two,
// and where the filter shrinks, at most one of them.
TEST_P(EnlargementTable, OnlyPixelsWithinOneOfAnEdgeAreMixed) {
    const auto axis = GetParam();
    const EnlargementTaps taps = enlargement_taps(axis.page_size, axis.output_size);
    std::map<int, int> mixed_at_edge;
    for (std::size_t x = 0; x < taps.first.size(); ++x) {
        if (taps.next_weight[x] == 0) continue;
        const int edge = taps.first[x] + 1;
        const double edge_at = edge * scale();
        EXPECT_LT(std::fabs(double(x) + 0.5 - edge_at), 1.0)
            << "output pixel " << x << " mixes page pixels " << edge - 1 << " and " << edge;
        ++mixed_at_edge[edge];
    }
    for (const auto& [edge, count] : mixed_at_edge) {
        EXPECT_LE(count, shrinks() ? 1 : 2) << "at the edge before page pixel " << edge;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, EnlargementTable,
    testing::Values(
        // Whole multiples: nearest-neighbour alone.
        Axis{"AcrossAtTheirOwnSize", 320, 320}, Axis{"AcrossTimesThree", 320, 960},
        // The tab's 960x720 and the window's opening size: 3.6 rows down.
        Axis{"DownThreePointSix", 200, 720},
        // Remainders that shrink the whole factor's enlargement, and that
        // enlarge it.
        Axis{"AcrossTwoPointNine", 320, 933}, Axis{"DownThreePointFive", 200, 700},
        Axis{"AcrossFourPointFive", 320, 1440}, Axis{"DownFivePointFour", 200, 1080},
        Axis{"AcrossOnePointFour", 320, 449}, Axis{"DownOnePointOne", 200, 221},
        Axis{"AcrossTwoPointFourNine", 320, 797}, Axis{"DownNinePointOne", 200, 1823}),
    CaseName{});

TEST(EnlargementTables, AWholeMultipleMixesNothing) {
    const EnlargementTaps taps = enlargement_taps(200, 800);
    for (std::size_t y = 0; y < taps.first.size(); ++y) {
        EXPECT_EQ(taps.first[y], y / 4) << y;
        EXPECT_EQ(taps.next_weight[y], 0) << y;
    }
}

TEST(EnlargementTables, NoOutputHasNoTable) {
    EXPECT_TRUE(enlargement_taps(320, 0).first.empty());
    EXPECT_TRUE(enlargement_taps(320, -5).next_weight.empty());
}

// A page made of one colour per column, so that a row of the picture shows
// which page pixels and weights it came from.
Page page_with(std::uint8_t colour, std::initializer_list<std::pair<int, int>> dots) {
    Page page{};
    for (const auto& [x, y] : dots) page[std::size_t(y) * SCREEN_WIDTH + std::size_t(x)] = colour;
    return page;
}

std::uint32_t level(std::uint32_t pixel, int byte) {
    return (pixel >> (8 * byte)) & 0xFFu;
}

// 480 across is one and a half times 320: the whole factor is 2 and the
// filter shrinks by three quarters, which puts output pixel 1's centre
// half-way between page columns 0 and 1. It shows their mean, each level to
// the nearest, a half up.
TEST(PageEnlargementPixels, APixelHalfWayBetweenTwoShowsTheirMean) {
    PageEnlargement enlargement(480, 300);
    Page page{};
    for (int y = 0; y < SCREEN_HEIGHT; ++y) page[std::size_t(y) * SCREEN_WIDTH] = DOT;
    std::vector<std::uint32_t> pixels(enlargement.pixel_count());
    enlargement.enlarge(page, ByteOrder::rgba_bytes, pixels);
    const std::uint32_t half_way = pixels[std::size_t(150) * 480 + 1];
    EXPECT_EQ(level(half_way, 0), 43u);   // red: 85 / 2
    EXPECT_EQ(level(half_way, 1), 43u);   // green
    EXPECT_EQ(level(half_way, 2), 128u);  // blue: 255 / 2
    EXPECT_EQ(level(half_way, 3), 255u);  // opaque
    EXPECT_EQ(pixels[std::size_t(150) * 480], pack(EGA_PALETTE[DOT], ByteOrder::rgba_bytes));
    EXPECT_EQ(pixels[std::size_t(150) * 480 + 2], pack(EGA_PALETTE[0], ByteOrder::rgba_bytes));
}

struct Picture {
    const char* name;
    int width;
    int height;
};

void PrintTo(const Picture& picture, std::ostream* out) {
    *out << picture.name;
}

class PageEnlargementSizes : public testing::TestWithParam<Picture> {};

// Every colour of the palette, each filling the page, in both byte orders:
// a picture of one colour has no edge to mix.
TEST_P(PageEnlargementSizes, APageOfOneColourIsThatColourEverywhere) {
    const auto size = GetParam();
    const PageEnlargement enlargement(size.width, size.height);
    std::vector<std::uint32_t> pixels(enlargement.pixel_count());
    for (const ByteOrder order : {ByteOrder::rgba_bytes, ByteOrder::argb_word}) {
        for (std::uint8_t attribute = 0; attribute < 16; ++attribute) {
            Page page;
            page.fill(attribute);
            enlargement.enlarge(page, order, pixels);
            const std::uint32_t expected = pack(EGA_PALETTE[attribute], order);
            for (std::size_t i = 0; i < pixels.size(); ++i) {
                ASSERT_EQ(pixels[i], expected) << "attribute " << int(attribute) << " at " << i;
            }
        }
    }
}

// Lit rows (every third row of the page): each must carry the same light and
// each edge blur into one output row, or two within a row of the edge; below
// twice the page's size a lit row may have no unmixed output row between its
// two edges.
TEST_P(PageEnlargementSizes, LitRowsAreAsTallAsEachOther) {
    const auto size = GetParam();
    const PageEnlargement enlargement(size.width, size.height);
    Page page{};
    for (int row = 0; row < SCREEN_HEIGHT; row += 3) {
        for (int column = 0; column < SCREEN_WIDTH; ++column)
            page[std::size_t(row) * SCREEN_WIDTH + std::size_t(column)] = DOT;
    }
    std::vector<std::uint32_t> pixels(enlargement.pixel_count());
    enlargement.enlarge(page, ByteOrder::rgba_bytes, pixels);
    const std::size_t x = std::size_t(size.width) / 2;
    const double scale = double(size.height) / SCREEN_HEIGHT;
    std::vector<double> light_per_row;
    double light = 0;
    int blurred_run = 0;
    for (int y = 0; y < size.height; ++y) {
        const std::uint32_t blue = level(pixels[std::size_t(y) * std::size_t(size.width) + x], 2);
        blurred_run = blue > 0 && blue < 255 ? blurred_run + 1 : 0;
        if (scale >= 2) {
            ASSERT_LE(blurred_run, 2) << "three blurred rows in a row at y " << y;
        }
        light += blue / 255.0;
        if (blue == 0 && light > 0) {
            light_per_row.push_back(light);
            light = 0;
        }
    }
    ASSERT_EQ(light_per_row.size(), 67u);
    for (const double row_light : light_per_row) EXPECT_NEAR(row_light, scale, 0.2);
}

// What changed on a page, finished again in place over the old picture,
// gives the picture of the new page: the part reaches every output pixel the
// change shows in.
TEST_P(PageEnlargementSizes, APartFinishedAgainGivesTheWholeNewPicture) {
    const auto size = GetParam();
    const PageEnlargement enlargement(size.width, size.height);
    std::mt19937 random(static_cast<unsigned>(size.width * 7919 + size.height));
    std::uniform_int_distribution<int> column(0, SCREEN_WIDTH - 1);
    std::uniform_int_distribution<int> row(0, SCREEN_HEIGHT - 1);
    Page before{};
    for (int i = 0; i < 500; ++i) {
        before[std::size_t(row(random)) * SCREEN_WIDTH + std::size_t(column(random))] = DOT;
    }
    std::vector<std::uint32_t> pixels(enlargement.pixel_count());
    enlargement.enlarge(before, ByteOrder::rgba_bytes, pixels);
    // A cross-section's dots, some at the page's edges.
    Page after = before;
    for (const auto& [x, y] : {std::pair{0, 0}, {319, 199}, {160, 100}, {161, 103}, {158, 97}}) {
        after[std::size_t(y) * SCREEN_WIDTH + std::size_t(x)] = 12;
    }
    for (const Page* next : {&after, &before}) {
        const Page& previous = next == &after ? before : after;
        const PixelRect part = enlargement.reach(changed_part(previous, *next));
        enlargement.enlarge_part(*next, part, ByteOrder::rgba_bytes, pixels);
        std::vector<std::uint32_t> whole(enlargement.pixel_count());
        enlargement.enlarge(*next, ByteOrder::rgba_bytes, whole);
        ASSERT_EQ(pixels, whole);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, PageEnlargementSizes,
                         testing::Values(Picture{"TabAtNineSixtyBySevenTwenty", 960, 720},
                                         Picture{"OddSize", 933, 700},
                                         Picture{"Enlarging", 1440, 1080},
                                         Picture{"PageSize", 320, 240},
                                         Picture{"Large", 2880, 2160}),
                         CaseName{});

TEST(PageEnlargementPixels, TheLastPagePixelsReachTheLastOutputPixels) {
    const PageEnlargement enlargement(1001, 751);
    const Page page = page_with(DOT, {{319, 199}});
    std::vector<std::uint32_t> pixels(enlargement.pixel_count());
    enlargement.enlarge(page, ByteOrder::rgba_bytes, pixels);
    EXPECT_EQ(pixels.back(), pack(EGA_PALETTE[DOT], ByteOrder::rgba_bytes));
    EXPECT_EQ(pixels.front(), pack(EGA_PALETTE[0], ByteOrder::rgba_bytes));
}

TEST(PageEnlargementPixels, TinyPicturesShowAPagePixel) {
    for (const auto& [width, height] : {std::pair{1, 1}, {2, 1}, {1, 2}, {0, -3}}) {
        const PageEnlargement enlargement(width, height);
        EXPECT_GE(enlargement.width(), 1);
        EXPECT_GE(enlargement.height(), 1);
        Page page;
        page.fill(DOT);
        std::vector<std::uint32_t> pixels(enlargement.pixel_count());
        enlargement.enlarge(page, ByteOrder::argb_word, pixels);
        for (const auto pixel : pixels)
            EXPECT_EQ(pixel, pack(EGA_PALETTE[DOT], ByteOrder::argb_word));
    }
}

TEST(PageEnlargementPixels, TooFewPixelsToHoldThePictureAreLeftAlone) {
    const PageEnlargement enlargement(640, 480);
    std::vector<std::uint32_t> pixels(enlargement.pixel_count() - 1, 7u);
    enlargement.enlarge(page_with(DOT, {{1, 1}}), ByteOrder::rgba_bytes, pixels);
    for (const auto pixel : pixels) ASSERT_EQ(pixel, 7u);
}

TEST(PageEnlargementReach, ADotReachesItsBlockAndTheMixedPixelsAroundIt) {
    // 960 x 720: three output columns a page column, 3.6 rows a page row.
    const PageEnlargement enlargement(960, 720);
    const PixelRect reached = enlargement.reach({10, 10, 1, 1});
    EXPECT_EQ(reached.x, 30);
    EXPECT_EQ(reached.width, 3);
    // Page row 10 covers output rows 36 to 39.6: rows 36 to 39, and 35 and
    // 40 where it is mixed with its neighbours, if at all.
    EXPECT_GE(reached.y, 35);
    EXPECT_LE(reached.y, 36);
    EXPECT_GE(reached.y + reached.height, 40);
    EXPECT_LE(reached.y + reached.height, 41);
}

TEST(PageEnlargementReach, NothingOrTheWholePage) {
    const PageEnlargement enlargement(933, 700);
    EXPECT_TRUE(enlargement.reach({}).empty());
    EXPECT_TRUE(enlargement.reach({400, 10, 5, 5}).empty()) << "outside the page";
    const PixelRect whole = enlargement.reach({0, 0, SCREEN_WIDTH, SCREEN_HEIGHT});
    EXPECT_EQ(whole.x, 0);
    EXPECT_EQ(whole.y, 0);
    EXPECT_EQ(whole.width, 933);
    EXPECT_EQ(whole.height, 700);
    const PixelRect overhanging = enlargement.reach({-10, -10, 15, 15});
    EXPECT_EQ(overhanging.x, 0);
    EXPECT_EQ(overhanging.y, 0);
    EXPECT_GT(overhanging.width, 0);
}

TEST(ChangedPart, IsTheSmallestRectangleAroundTheDifferences) {
    const Page blank{};
    EXPECT_TRUE(changed_part(blank, blank).empty());
    const PixelRect one = changed_part(blank, page_with(DOT, {{5, 7}}));
    EXPECT_EQ(one.x, 5);
    EXPECT_EQ(one.y, 7);
    EXPECT_EQ(one.width, 1);
    EXPECT_EQ(one.height, 1);
    const PixelRect corners = changed_part(page_with(DOT, {{319, 0}}), page_with(DOT, {{0, 199}}));
    EXPECT_EQ(corners.x, 0);
    EXPECT_EQ(corners.y, 0);
    EXPECT_EQ(corners.width, SCREEN_WIDTH);
    EXPECT_EQ(corners.height, SCREEN_HEIGHT);
}

}  // namespace
