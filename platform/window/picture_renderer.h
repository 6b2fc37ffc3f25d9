#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/picture.h"
#include "platform/core/picture_layout.h"
#include "platform/window/kept_pages.h"
#include "platform/window/sdl_owners.h"

namespace window {

// Draws a page onto an SDL renderer's output: fitted at 4:3, letterboxed,
// enlarged by the core's rule (whole factors nearest-neighbour, the
// remainder linear), the same pixels as every screen at that size. Works on
// any renderer, a window's or a software one drawing into memory.
//
// The last few pages are kept finished at the picture's size (KeptPages),
// each in a texture of that size shown pixel for pixel, so that playback,
// which shows the same six pages over and over at one window size, pays one
// unscaled copy a frame. A page is finished again only when the picture's
// size changes, the renderer loses it, or its pixels change, and then only
// where they changed. Where the renderer can make no texture of the
// picture's size, it scales the page itself.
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
    // The renderer may have lost what its textures held (SDL reports it
    // after some resizes, or a reset of the device, on some systems): the
    // finished pages are made again.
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
    // renderer can make no such texture.
    SDL_Texture* finished_page();
    // The texture of a slot the cache hands out for the first time; false
    // when the renderer cannot make it.
    bool make_kept_texture();
    void draw_unkept(const SDL_Rect& target);
    void clear_bars(int output_width, int output_height);

    SDL_Renderer* renderer_;
    TexturePtr page_texture_;
    const Uint32 format_;
    const int max_texture_side_;
    PictureLayout layout_;
    Page page_{};
    bool page_uploaded_ = false;
    KeptPages kept_;
    std::vector<TexturePtr> kept_textures_;  // by the cache's slot
    // A whole picture, of which each finishing uploads the part it wrote.
    std::vector<std::uint32_t> picture_pixels_;
    std::array<std::uint32_t, PAGE_PIXELS> pixels_{};
};

}  // namespace window
