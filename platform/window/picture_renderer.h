#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/picture.h"
#include "platform/core/picture_cache.h"
#include "platform/core/picture_layout.h"
#include "platform/window/sdl_owners.h"

namespace window {

// Draws a page onto an SDL renderer's output: fitted at 4:3, letterboxed,
// whole factors nearest-neighbour, the remainder linear. Works on any
// renderer, a window's or a software one drawing into memory.
//
// The last few pages are kept finished at the picture's size on the
// output, so that playback, which shows the same six pages over and over at
// one window size, pays one unscaled copy a frame. They are made again only
// when the picture's size changes, a page's pixels change, or the renderer
// loses them.
class PictureRenderer {
  public:
    // Null when the renderer cannot hold the page's texture.
    static std::unique_ptr<PictureRenderer> create(SDL_Renderer* renderer);

    // The page to draw from now on, and the one set last.
    void set_page(const Page& page);
    const Page& page() const { return page_; }
    // Draws the current page over the whole output, the bars black. Does not
    // present.
    void draw();
    // The renderer lost what its render targets held (SDL reports it after
    // some resizes on some systems): the finished pages are made again.
    void forget_kept_pages();

    // The layout of the last draw.
    const PictureLayout& layout() const { return layout_; }
    // Pages finished and kept at the moment.
    std::size_t kept_pages() const;

  private:
    PictureRenderer(SDL_Renderer* renderer, TexturePtr page_texture, Uint32 format,
                    int max_texture_side);
    void upload_page();
    // The current page finished at the layout's picture size; null when the
    // renderer can make no such texture, and then the page is drawn from
    // its texture straight onto the output.
    SDL_Texture* finished_page();
    // The texture of a slot the cache hands out for the first time; false
    // when the renderer cannot make it.
    bool make_kept_texture();
    // The page's whole-factor stage, drawn; null when the renderer cannot
    // hold it.
    SDL_Texture* whole_scaled_page();
    void draw_unkept(const SDL_Rect& target);
    void clear_bars(int output_width, int output_height);

    SDL_Renderer* renderer_;
    TexturePtr page_texture_;
    const Uint32 format_;
    const int max_texture_side_;
    PictureLayout layout_;
    Page page_{};
    bool page_uploaded_ = false;
    TexturePtr whole_scaled_;
    int whole_width_ = 0;
    int whole_height_ = 0;
    PictureCache kept_;
    std::vector<TexturePtr> kept_textures_;  // by the cache's slot
    std::array<std::uint32_t, PAGE_PIXELS> pixels_{};
};

}  // namespace window
