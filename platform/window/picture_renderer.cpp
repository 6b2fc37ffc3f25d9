#include "platform/window/picture_renderer.h"

#include <algorithm>

#include "platform/window/ega_palette.h"

namespace window {

namespace {

constexpr int BYTES_PER_PIXEL = 4;
// Playback's six pages and the one being drawn, within a bound on texture
// memory (a large fullscreen window keeps fewer).
constexpr std::size_t MOST_KEPT_PAGES = 7;
constexpr std::int64_t KEPT_TEXTURE_BYTES = std::int64_t{64} << 20;

}  // namespace

std::unique_ptr<PictureRenderer> PictureRenderer::create(SDL_Renderer* renderer) {
    TexturePtr page_texture(SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                              SDL_TEXTUREACCESS_STREAMING, SCREEN_WIDTH,
                                              SCREEN_HEIGHT));
    if (!page_texture) return nullptr;
    SDL_RendererInfo info{};
    int max_side = 0;
    if (SDL_GetRendererInfo(renderer, &info) == 0) {
        max_side = std::min(info.max_texture_width, info.max_texture_height);
    }
    return std::unique_ptr<PictureRenderer>(
        new PictureRenderer(renderer, std::move(page_texture), max_side));
}

PictureRenderer::PictureRenderer(SDL_Renderer* renderer, TexturePtr page_texture,
                                 int max_texture_side)
    : renderer_(renderer),
      page_texture_(std::move(page_texture)),
      max_texture_side_(max_texture_side) {}

void PictureRenderer::set_page(const Page& page) {
    if (page == page_) return;
    page_ = page;
    page_uploaded_ = false;
}

void PictureRenderer::forget_kept_pages() {
    for (auto& kept : kept_) kept.drawn = false;
}

void PictureRenderer::upload_page() {
    if (page_uploaded_) return;
    page_to_argb(page_, pixels_);
    SDL_UpdateTexture(page_texture_.get(), nullptr, pixels_.data(), SCREEN_WIDTH * BYTES_PER_PIXEL);
    page_uploaded_ = true;
}

PictureRenderer::KeptPage* PictureRenderer::slot_for_new_page(int width, int height) {
    const std::int64_t bytes = std::int64_t{width} * height * BYTES_PER_PIXEL;
    const auto most = static_cast<std::size_t>(
        std::clamp<std::int64_t>(KEPT_TEXTURE_BYTES / bytes, 1, MOST_KEPT_PAGES));
    if (kept_.size() < most) {
        TexturePtr texture(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                             SDL_TEXTUREACCESS_TARGET, width, height));
        if (texture) {
            SDL_SetTextureScaleMode(texture.get(), SDL_ScaleModeLinear);
            kept_.push_back({.page = {}, .whole_scaled = std::move(texture)});
            return &kept_.back();
        }
        if (kept_.empty()) return nullptr;
    }
    // The one unused for longest makes room.
    return &*std::min_element(kept_.begin(), kept_.end(), [](const KeptPage& a, const KeptPage& b) {
        return a.last_used < b.last_used;
    });
}

SDL_Texture* PictureRenderer::whole_scaled_page() {
    if (SDL_RenderTargetSupported(renderer_) != SDL_TRUE) return nullptr;
    const int width = SCREEN_WIDTH * layout_.whole_factor_x;
    const int height = SCREEN_HEIGHT * layout_.whole_factor_y;
    if (width != kept_width_ || height != kept_height_) {
        kept_.clear();
        kept_width_ = width;
        kept_height_ = height;
    }
    for (auto& kept : kept_) {
        if (kept.drawn && kept.page == page_) {
            kept.last_used = ++uses_;
            return kept.whole_scaled.get();
        }
    }
    KeptPage* slot = slot_for_new_page(width, height);
    if (slot == nullptr) return nullptr;
    upload_page();
    if (SDL_SetRenderTarget(renderer_, slot->whole_scaled.get()) != 0) return nullptr;
    SDL_SetTextureScaleMode(page_texture_.get(), SDL_ScaleModeNearest);
    SDL_RenderCopy(renderer_, page_texture_.get(), nullptr, nullptr);
    SDL_SetRenderTarget(renderer_, nullptr);
    slot->page = page_;
    slot->drawn = true;
    slot->last_used = ++uses_;
    return slot->whole_scaled.get();
}

void PictureRenderer::draw() {
    SDL_SetRenderTarget(renderer_, nullptr);
    int width = 0;
    int height = 0;
    if (SDL_GetRendererOutputSize(renderer_, &width, &height) != 0) width = height = 0;
    layout_ = fit_picture(width, height, max_texture_side_);

    SDL_Texture* whole = nullptr;
    if (!layout_.picture.empty() && (layout_.whole_factor_x > 1 || layout_.whole_factor_y > 1)) {
        whole = whole_scaled_page();
    }
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, SDL_ALPHA_OPAQUE);
    SDL_RenderClear(renderer_);
    if (layout_.picture.empty()) return;
    const SDL_Rect target{layout_.picture.x, layout_.picture.y, layout_.picture.width,
                          layout_.picture.height};
    if (whole != nullptr) {
        SDL_RenderCopy(renderer_, whole, nullptr, &target);
        return;
    }
    // One stage only: linear where the picture is at most about its own size,
    // so that no row is dropped; nearest-neighbour where a render target is
    // missing, to stay crisp.
    upload_page();
    const bool small = layout_.whole_factor_x == 1 && layout_.whole_factor_y == 1;
    SDL_SetTextureScaleMode(page_texture_.get(),
                            small ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    SDL_RenderCopy(renderer_, page_texture_.get(), nullptr, &target);
}

}  // namespace window
