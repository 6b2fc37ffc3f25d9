#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <memory>

#include "platform/paged_display.h"
#include "platform/window/picture_layout.h"

namespace window {

struct TextureDeleter {
    void operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }
};
using TexturePtr = std::unique_ptr<SDL_Texture, TextureDeleter>;

// Draws a page onto an SDL renderer's output: fitted at 4:3, letterboxed,
// whole factors nearest-neighbour, the remainder linear. Works on any
// renderer, a window's or a software one drawing into memory.
class PictureRenderer {
  public:
    // Null when the renderer cannot hold the page's texture.
    static std::unique_ptr<PictureRenderer> create(SDL_Renderer* renderer);

    // The page to draw from now on.
    void set_page(const Page& page);
    // Draws the current page over the whole output, the bars black. Does not
    // present.
    void draw();

    // The layout of the last draw.
    const PictureLayout& layout() const { return layout_; }

  private:
    PictureRenderer(SDL_Renderer* renderer, TexturePtr page_texture, int max_texture_side);
    // The first stage's texture at the layout's whole factors; null when the
    // renderer cannot make one, and then the page is drawn in one stage.
    SDL_Texture* whole_scaled_texture();

    SDL_Renderer* renderer_;
    TexturePtr page_texture_;
    TexturePtr whole_scaled_;
    int whole_scaled_width_ = 0;
    int whole_scaled_height_ = 0;
    const int max_texture_side_;
    PictureLayout layout_;
    std::array<std::uint32_t, PAGE_PIXELS> pixels_{};
};

}  // namespace window
