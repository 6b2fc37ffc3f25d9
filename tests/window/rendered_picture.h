#pragma once

// The picture renderer on SDL's software renderer drawing into memory, as
// the window's renderer draws into the window.

#include <SDL.h>

#include <cstdint>
#include <memory>

#include "platform/window/picture_renderer.h"

namespace window {

// A software renderer drawing into memory, as the window's renderer draws
// into the window.
class RenderedPicture {
  public:
    RenderedPicture(int width, int height)
        : surface_(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888)) {
        if (surface_ != nullptr) renderer_ = SDL_CreateSoftwareRenderer(surface_);
        if (renderer_ != nullptr) picture_ = PictureRenderer::create(renderer_);
    }
    ~RenderedPicture() {
        picture_.reset();
        if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
        if (surface_ != nullptr) SDL_FreeSurface(surface_);
    }
    RenderedPicture(const RenderedPicture&) = delete;
    RenderedPicture& operator=(const RenderedPicture&) = delete;

    bool ready() const { return picture_ != nullptr; }

    void draw(const Page& page) {
        picture_->set_page(page);
        picture_->draw();
        SDL_RenderPresent(renderer_);
    }
    const PictureLayout& layout() const { return picture_->layout(); }
    std::size_t kept_pages() const { return picture_->kept_pages(); }
    void forget_kept_pages() { picture_->forget_kept_pages(); }

    std::uint32_t at(int x, int y) const {
        const auto* row = static_cast<const std::uint8_t*>(surface_->pixels) + y * surface_->pitch;
        return reinterpret_cast<const std::uint32_t*>(row)[x] & 0x00FFFFFFu;
    }
    int blue(int x, int y) const { return static_cast<int>(at(x, y) & 0xFF); }

  private:
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<PictureRenderer> picture_;
};

}  // namespace window
