#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/picture.h"
#include "platform/window/picture_layout.h"

namespace window {

struct TextureDeleter {
    void operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }
};
using TexturePtr = std::unique_ptr<SDL_Texture, TextureDeleter>;

// Draws a page onto an SDL renderer's output: fitted at 4:3, letterboxed,
// whole factors nearest-neighbour, the remainder linear. Works on any
// renderer, a window's or a software one drawing into memory.
//
// The whole-factor stage of the last few pages is kept, so that playback,
// which shows the same six pages over and over, only pays for the last
// stage of each frame.
class PictureRenderer {
  public:
    // Null when the renderer cannot hold the page's texture.
    static std::unique_ptr<PictureRenderer> create(SDL_Renderer* renderer);

    // The page to draw from now on.
    void set_page(const Page& page);
    // Draws the current page over the whole output, the bars black. Does not
    // present.
    void draw();
    // The renderer lost what its render targets held (SDL reports it after
    // some resizes on some systems): the kept stages are drawn again.
    void forget_kept_pages();

    // The layout of the last draw.
    const PictureLayout& layout() const { return layout_; }

  private:
    struct KeptPage {
        Page page{};
        TexturePtr whole_scaled;
        bool drawn = false;
        std::uint64_t last_used = 0;
    };

    PictureRenderer(SDL_Renderer* renderer, TexturePtr page_texture, int max_texture_side);
    void upload_page();
    // The current page's whole-factor stage at the layout's factors, drawn;
    // null when the renderer can make no such texture, and then the page is
    // drawn in one stage.
    SDL_Texture* whole_scaled_page();
    KeptPage* slot_for_new_page(int width, int height);

    SDL_Renderer* renderer_;
    TexturePtr page_texture_;
    const int max_texture_side_;
    PictureLayout layout_;
    Page page_{};
    bool page_uploaded_ = false;
    std::vector<KeptPage> kept_;
    int kept_width_ = 0;
    int kept_height_ = 0;
    std::uint64_t uses_ = 0;
    std::array<std::uint32_t, PAGE_PIXELS> pixels_{};
};

}  // namespace window
