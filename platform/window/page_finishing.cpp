#include "platform/window/page_finishing.h"

#include <SDL.h>

#include "platform/core/pixel_packing.h"
#include "platform/window/sdl_owners.h"

namespace window {

namespace {

constexpr int BYTES_PER_PIXEL = 4;

// A surface over pixels it does not own.
SurfacePtr surface_over(std::uint32_t* pixels, int width, int height, int row_pixels) {
    return SurfacePtr(SDL_CreateRGBSurfaceWithFormatFrom(
        pixels, width, height, 32, row_pixels * BYTES_PER_PIXEL, SDL_PIXELFORMAT_ARGB8888));
}

}  // namespace

void PageFinisher::finish(const Page& page, const PictureLayout& layout,
                          std::span<std::uint32_t> pixels, int row_pixels) {
    const int width = layout.picture.width;
    const int height = layout.picture.height;
    if (width <= 0 || height <= 0) return;
    pack_page(page, ByteOrder::argb_word, page_pixels_);
    const SurfacePtr source =
        surface_over(page_pixels_.data(), SCREEN_WIDTH, SCREEN_HEIGHT, SCREEN_WIDTH);
    const SurfacePtr target = surface_over(pixels.data(), width, height, row_pixels);
    if (!source || !target) return;
    if (layout.whole_factor_x == 1 && layout.whole_factor_y == 1) {
        SDL_SoftStretchLinear(source.get(), nullptr, target.get(), nullptr);
        return;
    }
    // Whole factors first, crisp; then linear to the exact size, so that no
    // row is dropped and an edge blurs by one pixel at most.
    const int whole_width = SCREEN_WIDTH * layout.whole_factor_x;
    const int whole_height = SCREEN_HEIGHT * layout.whole_factor_y;
    whole_.resize(static_cast<std::size_t>(whole_width) * static_cast<std::size_t>(whole_height));
    const SurfacePtr whole = surface_over(whole_.data(), whole_width, whole_height, whole_width);
    if (!whole) return;
    SDL_SoftStretch(source.get(), nullptr, whole.get(), nullptr);
    SDL_SoftStretchLinear(whole.get(), nullptr, target.get(), nullptr);
}

}  // namespace window
