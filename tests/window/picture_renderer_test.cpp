#include "platform/window/picture_renderer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/core/page_enlargement.h"
#include "platform/core/pixel_packing.h"
#include "tests/support/case_name.h"
#include "tests/window/rendered_picture.h"

namespace window {
namespace {

constexpr std::uint32_t LIGHT_BLUE = 0x5555FF;
constexpr std::uint8_t DOT = 9;

Page page_with(std::initializer_list<std::pair<int, int>> dots) {
    Page page{};
    for (const auto& [column, row] : dots) page[static_cast<std::size_t>(row * 320 + column)] = DOT;
    return page;
}

Page filled_page() {
    Page page{};
    page.fill(DOT);
    return page;
}

struct OutputSize {
    const char* name;
    int width;
    int height;
};

void PrintTo(const OutputSize& size, std::ostream* out) {
    *out << size.name;
}

class PictureRendering : public testing::TestWithParam<OutputSize> {};

TEST_P(PictureRendering, DotsSitAtTheirPlaceOnBlack) {
    const auto size = GetParam();
    RenderedPicture out(size.width, size.height);
    ASSERT_TRUE(out.ready()) << SDL_GetError();
    // The corners and the middle, and two dots side by side.
    const auto page =
        page_with({{0, 0}, {319, 0}, {0, 199}, {319, 199}, {159, 99}, {200, 50}, {201, 50}});
    out.draw(page);
    const auto& r = out.layout().picture;
    const double scale_x = r.width / 320.0;
    const double scale_y = r.height / 200.0;
    const bool crisp = scale_x >= 2 && scale_y >= 2;
    for (int row = 0; row < 200; ++row) {
        for (int column = 0; column < 320; ++column) {
            const int x = r.x + static_cast<int>((column + 0.5) * scale_x);
            const int y = r.y + static_cast<int>((row + 0.5) * scale_y);
            const bool dot = page[static_cast<std::size_t>(row * 320 + column)] == DOT;
            if (crisp) {
                ASSERT_EQ(out.at(x, y), dot ? LIGHT_BLUE : 0u)
                    << "page pixel " << column << "," << row;
            } else {
                // Below twice the page's size a pixel is blended with its
                // neighbours, but stays nearer its own colour.
                ASSERT_EQ(out.blue(x, y) >= 128, dot) << "page pixel " << column << "," << row;
            }
        }
    }
}

TEST_P(PictureRendering, BarsAroundThePictureStayBlack) {
    const auto size = GetParam();
    RenderedPicture out(size.width, size.height);
    ASSERT_TRUE(out.ready()) << SDL_GetError();
    out.draw(filled_page());
    const auto& r = out.layout().picture;
    for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) {
            const bool inside = x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
            // Inside, the edge pixel may be blended with the black beyond.
            const bool edge =
                x == r.x || x == r.x + r.width - 1 || y == r.y || y == r.y + r.height - 1;
            if (!inside) {
                ASSERT_EQ(out.at(x, y), 0u) << x << "," << y;
            }
            if (inside && !edge) {
                ASSERT_EQ(out.at(x, y), LIGHT_BLUE) << x << "," << y;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    WindowSizes, PictureRendering,
    testing::Values(OutputSize{"Opening", 960, 720}, OutputSize{"PictureSize", 320, 240},
                    OutputSize{"WideBars", 1000, 500}, OutputSize{"TallBars", 700, 1000},
                    OutputSize{"OddSize", 1283, 911}, OutputSize{"LargeFullscreen", 2560, 1440}),
    CaseName{});

// Lit rows (every third row of the page) at the opening size, where a page
// row is 3.6 output rows: each must carry the same amount of light, and
// each edge blur into at most one output row. Nearest-neighbour alone gives
// rows of 3 and 4; linear alone smears every edge over several rows.
TEST(PictureRenderingRows, EveryRowIsAsTallAsAnotherAndEdgesBlurOnePixel) {
    RenderedPicture out(960, 720);
    ASSERT_TRUE(out.ready()) << SDL_GetError();
    Page page{};
    for (int row = 0; row < 200; row += 3) {
        for (int column = 0; column < 320; ++column)
            page[static_cast<std::size_t>(row * 320 + column)] = DOT;
    }
    out.draw(page);
    const int x = 480;
    std::vector<int> light_per_row;
    int blurred_run = 0;
    int sum = 0;
    for (int y = 0; y < 720; ++y) {
        const int b = out.blue(x, y);
        const bool partial = b > 8 && b < 247;
        blurred_run = partial ? blurred_run + 1 : 0;
        ASSERT_LE(blurred_run, 1) << "two blurred rows in a row at y " << y;
        sum += b;
        if (b == 0 && sum > 0) {
            light_per_row.push_back(sum);
            sum = 0;
        }
    }
    ASSERT_EQ(light_per_row.size(), 67u);
    for (const int light : light_per_row) EXPECT_NEAR(light, 3.6 * 255, 0.25 * 255);
}

TEST(PictureRenderingSizes, TinyAndHugeOutputsDrawWithoutFault) {
    for (const auto& [width, height] : {std::pair{1, 1}, {2, 1}, {1, 2}, {4000, 3000}}) {
        RenderedPicture out(width, height);
        ASSERT_TRUE(out.ready()) << width << "x" << height << ": " << SDL_GetError();
        out.draw(filled_page());
        const auto& r = out.layout().picture;
        EXPECT_FALSE(r.empty());
        EXPECT_NE(out.at(r.x + r.width / 2, r.y + r.height / 2), 0u) << width << "x" << height;
    }
}

}  // namespace
}  // namespace window

namespace window {
namespace {

// Which page pixels the output shows lit, sampled at their centres.
std::vector<bool> lit_pixels(const RenderedPicture& out) {
    const auto& r = out.layout().picture;
    std::vector<bool> lit;
    for (int row = 0; row < 200; ++row) {
        for (int column = 0; column < 320; ++column) {
            lit.push_back(out.blue(r.x + (2 * column + 1) * r.width / 640,
                                   r.y + (2 * row + 1) * r.height / 400) >= 128);
        }
    }
    return lit;
}

std::vector<bool> dots_of(const Page& page) {
    std::vector<bool> dots;
    for (const auto attribute : page) dots.push_back(attribute == DOT);
    return dots;
}

// Pages come back (playback shows six in turn) and pages change in a single
// pixel (a plot): whatever was drawn before, the output is the page given.
TEST(PictureRenderingPages, ShowsThePageGivenWhateverCameBefore) {
    RenderedPicture out(960, 720);
    ASSERT_TRUE(out.ready()) << SDL_GetError();
    std::vector<Page> pages;
    for (int n = 0; n < 12; ++n)
        pages.push_back(page_with({{10 * n, 5 * n}, {300 - n, 190 - 3 * n}}));
    Page plotted = pages[0];
    plotted[static_cast<std::size_t>(100 * 320 + 100)] = DOT;

    const std::vector<const Page*> order = {
        &pages[0],  &pages[1], &pages[0], &plotted,   &pages[0], &pages[2], &pages[3],
        &pages[4],  &pages[5], &pages[6], &pages[7],  &pages[8], &pages[9], &pages[10],
        &pages[11], &pages[0], &plotted,  &pages[11], &pages[5]};
    for (std::size_t i = 0; i < order.size(); ++i) {
        out.draw(*order[i]);
        ASSERT_EQ(lit_pixels(out), dots_of(*order[i])) << "draw " << i;
    }
}

}  // namespace
}  // namespace window

namespace window {
namespace {

// Playback shows six pages over and over: after the first round each is
// kept finished, and showing them again makes nothing new and still shows
// each page as it is.
TEST(PictureRenderingPages, PlaybacksSixPagesStayFinished) {
    RenderedPicture out(960, 720);
    ASSERT_TRUE(out.ready()) << SDL_GetError();
    std::vector<Page> pages;
    for (int n = 0; n < 6; ++n) pages.push_back(page_with({{40 * n, 30 * n}, {319 - n, 199 - n}}));
    for (int round = 0; round < 3; ++round) {
        for (std::size_t n = 0; n < pages.size(); ++n) {
            out.draw(pages[n]);
            ASSERT_EQ(lit_pixels(out), dots_of(pages[n])) << "round " << round << ", page " << n;
        }
        EXPECT_EQ(out.kept_pages(), pages.size()) << "round " << round;
    }
}

}  // namespace
}  // namespace window

namespace window {
namespace {

// The renderer lost its targets' contents (a reset after a resize): every
// kept page is finished again as it comes, and kept again, each shown as it
// is.
TEST(PictureRenderingPages, PagesTheRendererLostAreFinishedAgain) {
    RenderedPicture out(960, 720);
    ASSERT_TRUE(out.ready()) << SDL_GetError();
    std::vector<Page> pages;
    for (int n = 0; n < 3; ++n) pages.push_back(page_with({{50 * n, 20 * n}, {300 - n, 150}}));
    for (const Page& page : pages) out.draw(page);
    ASSERT_EQ(out.kept_pages(), 3u);
    out.forget_kept_pages();
    EXPECT_EQ(out.kept_pages(), 0u);
    for (std::size_t n = 0; n < pages.size(); ++n) {
        out.draw(pages[n]);
        ASSERT_EQ(lit_pixels(out), dots_of(pages[n])) << "page " << n;
        EXPECT_EQ(out.kept_pages(), n + 1);
    }
}

}  // namespace
}  // namespace window

namespace window {
namespace {

// Every colour of the palette, side by side and above one another in runs
// of a few pixels, so that the filtered edges mix every pair of neighbours.
Page mixed_page() {
    Page page{};
    for (int row = 0; row < SCREEN_HEIGHT; ++row) {
        for (int column = 0; column < SCREEN_WIDTH; ++column) {
            page[static_cast<std::size_t>(row * SCREEN_WIDTH + column)] =
                static_cast<std::uint8_t>((column / 3 + row / 2 * 7) % 16);
        }
    }
    return page;
}

// Where the drawn picture differs from the core's enlargement of `page` at
// the picture's size: how many pixels, the first few reported.
int differences_from_the_enlargement(const RenderedPicture& out, const Page& page) {
    const PixelRect& picture = out.layout().picture;
    const PageEnlargement enlargement(picture.width, picture.height);
    std::vector<std::uint32_t> pixels(enlargement.pixel_count());
    enlargement.enlarge(page, ByteOrder::argb_word, pixels);
    int differing = 0;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const std::uint32_t expected =
                pixels[static_cast<std::size_t>(y * picture.width + x)] & 0x00FFFFFFu;
            const std::uint32_t drawn = out.at(picture.x + x, picture.y + y);
            if (drawn != expected && ++differing <= 5) {
                ADD_FAILURE() << "at " << x << "," << y << ": " << std::hex << drawn
                              << " where the enlargement has " << expected;
            }
        }
    }
    return differing;
}

class EnlargedPicture : public testing::TestWithParam<OutputSize> {};

// The window shows the pixels every screen shows at that size: the core's
// enlargement, shown as it is.
TEST_P(EnlargedPicture, IsTheCoresEnlargementPixelForPixel) {
    const OutputSize& size = GetParam();
    RenderedPicture out(size.width, size.height);
    ASSERT_TRUE(out.ready()) << SDL_GetError();
    const Page page = mixed_page();
    out.draw(page);
    EXPECT_EQ(differences_from_the_enlargement(out, page), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, EnlargedPicture,
    testing::Values(
        // Whole factors 3 x 3, then 600 rows to 720.
        OutputSize{"opening_size", 960, 720},
        // Between the whole factors on both sides.
        OutputSize{"between_factors", 1000, 750}, OutputSize{"twice_the_page", 640, 480},
        // The least size, and the window on a screen the page's size: the
        // filter alone, in a window not of the picture's shape.
        OutputSize{"least_size", 320, 240}, OutputSize{"page_sized_screen", 266, 200},
        OutputSize{"wide_window", 1000, 500}, OutputSize{"fullscreen_1440", 1920, 1440}),
    CaseName{});

// The drawing's page steps: six pages in turn, each given dots before it
// comes back, a page's kept picture finished again only where it changed;
// then the renderer loses them. Every picture shown is the enlargement of
// its page.
TEST(EnlargedPictureSteps, EveryStepShowsTheEnlargementOfItsPage) {
    RenderedPicture out(1000, 750);
    ASSERT_TRUE(out.ready()) << SDL_GetError();
    std::vector<Page> pages(6, mixed_page());
    for (std::size_t n = 0; n < pages.size(); ++n) pages[n][n * 4001] = 0;
    for (int step = 0; step < 30; ++step) {
        if (step == 20) out.forget_kept_pages();
        Page& page = pages[static_cast<std::size_t>(step) % pages.size()];
        page[static_cast<std::size_t>((step * 29 % 200) * 320 + step * 53 % 320)] = DOT;
        out.draw(page);
        ASSERT_EQ(differences_from_the_enlargement(out, page), 0) << "step " << step;
    }
    EXPECT_EQ(out.kept_pages(), pages.size());
}

}  // namespace
}  // namespace window
