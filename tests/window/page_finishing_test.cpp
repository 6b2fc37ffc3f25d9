#include "platform/window/page_finishing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/support/case_name.h"
#include "tests/window/rendered_picture.h"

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

struct PictureSize {
    const char* name;
    int width;
    int height;
};

class FinishedPage : public testing::TestWithParam<PictureSize> {};

// The pages kept in the X server's shared images are the picture renderer's
// pixels, to the last one: the picture looks the same whichever way the
// window shows it.
TEST_P(FinishedPage, HasThePictureRenderersPixels) {
    const PictureSize& size = GetParam();
    const Page page = mixed_page();
    RenderedPicture rendered(size.width, size.height);
    ASSERT_TRUE(rendered.ready()) << SDL_GetError();
    rendered.draw(page);
    // The window's layout, as the shared pages take it.
    const PictureLayout layout = fit_picture(size.width, size.height, 0);
    const PixelRect& picture = layout.picture;
    const PixelRect& drawn_at = rendered.layout().picture;
    ASSERT_TRUE(drawn_at.x == picture.x && drawn_at.y == picture.y &&
                drawn_at.width == picture.width && drawn_at.height == picture.height);

    // Rows longer than the picture, as an X image may have them.
    const int row_pixels = picture.width + 3;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(row_pixels) *
                                      static_cast<std::size_t>(picture.height));
    PageFinisher finisher;
    finisher.finish(page, layout, pixels, row_pixels);
    int differing = 0;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const std::uint32_t finished =
                pixels[static_cast<std::size_t>(y * row_pixels + x)] & 0x00FFFFFFu;
            const std::uint32_t drawn = rendered.at(picture.x + x, picture.y + y);
            if (finished != drawn && ++differing <= 5) {
                ADD_FAILURE() << "at " << x << "," << y << ": " << std::hex << finished
                              << " where the renderer has " << drawn;
            }
        }
    }
    EXPECT_EQ(differing, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, FinishedPage,
    testing::Values(
        // Whole factors 3 x 3, then 600 rows to 720.
        PictureSize{"opening_size", 960, 720},
        // Between the whole factors on both sides.
        PictureSize{"between_factors", 1000, 750}, PictureSize{"twice_the_page", 640, 480},
        // The least size, and the window on a screen the page's size: linear
        // alone, in a window not of the picture's shape.
        PictureSize{"least_size", 320, 240}, PictureSize{"page_sized_screen", 266, 200},
        PictureSize{"wide_window", 1000, 500}, PictureSize{"fullscreen_1440", 1920, 1440}),
    CaseName{});

}  // namespace
}  // namespace window
