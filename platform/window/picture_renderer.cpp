#include "platform/window/picture_renderer.h"

#include <algorithm>

#include "platform/window/ega_palette.h"

namespace window {

namespace {

constexpr int BYTES_PER_PIXEL = 4;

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
    auto picture = std::unique_ptr<PictureRenderer>(
        new PictureRenderer(renderer, std::move(page_texture), max_side));
    Page blank{};
    picture->set_page(blank);
    return picture;
}

PictureRenderer::PictureRenderer(SDL_Renderer* renderer, TexturePtr page_texture,
                                 int max_texture_side)
    : renderer_(renderer),
      page_texture_(std::move(page_texture)),
      max_texture_side_(max_texture_side) {}

void PictureRenderer::set_page(const Page& page) {
    page_to_argb(page, pixels_);
    SDL_UpdateTexture(page_texture_.get(), nullptr, pixels_.data(), SCREEN_WIDTH * BYTES_PER_PIXEL);
}

SDL_Texture* PictureRenderer::whole_scaled_texture() {
    const int width = SCREEN_WIDTH * layout_.whole_factor_x;
    const int height = SCREEN_HEIGHT * layout_.whole_factor_y;
    if (whole_scaled_ && width == whole_scaled_width_ && height == whole_scaled_height_) {
        return whole_scaled_.get();
    }
    whole_scaled_.reset();
    whole_scaled_width_ = whole_scaled_height_ = 0;
    if (SDL_RenderTargetSupported(renderer_) != SDL_TRUE) return nullptr;
    whole_scaled_.reset(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                          SDL_TEXTUREACCESS_TARGET, width, height));
    if (!whole_scaled_) return nullptr;
    SDL_SetTextureScaleMode(whole_scaled_.get(), SDL_ScaleModeLinear);
    whole_scaled_width_ = width;
    whole_scaled_height_ = height;
    return whole_scaled_.get();
}

void PictureRenderer::draw() {
    SDL_SetRenderTarget(renderer_, nullptr);
    int width = 0;
    int height = 0;
    if (SDL_GetRendererOutputSize(renderer_, &width, &height) != 0) width = height = 0;
    layout_ = fit_picture(width, height, max_texture_side_);

    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, SDL_ALPHA_OPAQUE);
    SDL_RenderClear(renderer_);
    if (layout_.picture.empty()) return;
    const SDL_Rect target{layout_.picture.x, layout_.picture.y, layout_.picture.width,
                          layout_.picture.height};

    SDL_Texture* whole = nullptr;
    if (layout_.whole_factor_x > 1 || layout_.whole_factor_y > 1) whole = whole_scaled_texture();
    if (whole != nullptr && SDL_SetRenderTarget(renderer_, whole) == 0) {
        SDL_SetTextureScaleMode(page_texture_.get(), SDL_ScaleModeNearest);
        SDL_RenderCopy(renderer_, page_texture_.get(), nullptr, nullptr);
        SDL_SetRenderTarget(renderer_, nullptr);
        SDL_RenderCopy(renderer_, whole, nullptr, &target);
        return;
    }
    SDL_SetRenderTarget(renderer_, nullptr);
    // One stage only: linear where the picture is at most about its own size,
    // so that no row is dropped; nearest-neighbour where a render target is
    // missing, to stay crisp.
    const bool small = layout_.whole_factor_x == 1 && layout_.whole_factor_y == 1;
    SDL_SetTextureScaleMode(page_texture_.get(),
                            small ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    SDL_RenderCopy(renderer_, page_texture_.get(), nullptr, &target);
}

}  // namespace window
