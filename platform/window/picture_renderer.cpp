/*
 * Draws the current page with black bars around it, by one of two paths. A draw measures the
 * output, fits the picture to it, then asks for a texture already finished in memory at that size;
 * where there is none, the renderer scales the small page texture instead. Setting a page only
 * stores it, and packing and uploading wait for the draw that needs them. The cache's slot numbers
 * index the vector of textures, so the two must stay in step. The layout comes first, as the other
 * steps read the picture's size from it.
 */
#include "platform/window/picture_renderer.h"

#include <algorithm>

#include "platform/core/pixel_packing.h"

namespace window {

namespace {

constexpr int BYTES_PER_PIXEL = 4;

// The format of the output, so that showing a finished page is a plain copy
// with no conversion; ARGB8888 (whose pixels the palette gives) where the
// output has no window or another layout.
Uint32 output_format(SDL_Renderer* renderer) {
    if (SDL_Window* window = SDL_RenderGetWindow(renderer)) {
        const Uint32 format = SDL_GetWindowPixelFormat(window);
        if (format == SDL_PIXELFORMAT_RGB888) return format;
    }
    return SDL_PIXELFORMAT_ARGB8888;
}

TexturePtr make_texture(SDL_Renderer* renderer, Uint32 format, int access, int width, int height) {
    TexturePtr texture(SDL_CreateTexture(renderer, format, access, width, height));
    // Every pixel is opaque: copies replace, never blend.
    if (texture) SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_NONE);
    return texture;
}

}  // namespace

std::unique_ptr<PictureRenderer> PictureRenderer::create(SDL_Renderer* renderer) {
    const Uint32 format = output_format(renderer);
    TexturePtr page_texture =
        make_texture(renderer, format, SDL_TEXTUREACCESS_STREAMING, SCREEN_WIDTH, SCREEN_HEIGHT);
    if (!page_texture) return nullptr;
    SDL_RendererInfo info{};
    int max_side = 0;
    if (SDL_GetRendererInfo(renderer, &info) == 0) {
        // One limit serves both sides, so the smaller is taken; a failed query leaves it 0.
        max_side = std::min(info.max_texture_width, info.max_texture_height);
    }
    return std::unique_ptr<PictureRenderer>(
        new PictureRenderer(renderer, std::move(page_texture), format, max_side));
}

PictureRenderer::PictureRenderer(SDL_Renderer* renderer, TexturePtr page_texture, Uint32 format,
                                 int max_texture_side)
    : renderer_(renderer),
      page_texture_(std::move(page_texture)),
      format_(format),
      max_texture_side_(max_texture_side) {}

void PictureRenderer::set_page(const Page& page) {
    // Setting an equal page again costs a comparison and keeps the upload.
    if (page == page_) return;
    page_ = page;
    page_uploaded_ = false;
}

void PictureRenderer::forget_kept_pages() {
    // The textures stay allocated: a slot handed out again is written into the one it has.
    kept_.forget_all();
}

std::size_t PictureRenderer::kept_pages() const {
    return kept_.pages_held();
}

// Only the fallback path comes here, so the page texture may hold an older page while finished
// ones are shown.
void PictureRenderer::upload_page() {
    if (page_uploaded_) return;
    pack_page(page_, ByteOrder::argb_word, pixels_);
    SDL_UpdateTexture(page_texture_.get(), nullptr, pixels_.data(), SCREEN_WIDTH * BYTES_PER_PIXEL);
    page_uploaded_ = true;
}

bool PictureRenderer::make_kept_texture() {
    // Static: updated in parts, never locked, so that a renderer keeps no
    // copy of its pixels in memory beside it (SDL's OpenGL renderer does
    // for a streaming one).
    TexturePtr texture = make_texture(renderer_, format_, SDL_TEXTUREACCESS_STATIC,
                                      layout_.picture.width, layout_.picture.height);
    if (!texture) return false;
    // Shown at its own size: each pixel as it is.
    SDL_SetTextureScaleMode(texture.get(), SDL_ScaleModeNearest);
    // Its index becomes the slot that asked for it, since the caller comes here only when that
    // slot equals the vector's size.
    kept_textures_.push_back(std::move(texture));
    return true;
}

SDL_Texture* PictureRenderer::finished_page() {
    if (kept_.resize(layout_.picture.width, layout_.picture.height)) {
        kept_textures_.clear();
        picture_pixels_.assign(kept_.enlargement().pixel_count(), 0);
    }
    PictureCache::Place place = kept_.place(page_);
    if (!place.needs_drawing) return kept_textures_[place.slot].get();
    if (place.slot == kept_textures_.size() && !make_kept_texture()) {
        if (kept_textures_.empty()) {
            // A slot with no texture must not count as holding the page.
            kept_.forget(place.slot);
            return nullptr;
        }
        // The renderer can make no more: the pages kept make room.
        kept_.limit_slots(kept_textures_.size());
        // With textures 0 to 2 made and slot 3 refused, the limit is 3, and the page needs a place
        // again among those three.
        place = kept_.place(page_);
    }
    SDL_Texture* const texture = kept_textures_[place.slot].get();
    const PixelRect part = kept_.finish(place.slot, page_, ByteOrder::argb_word, picture_pixels_);
    if (part.empty()) return texture;
    const int width = kept_.enlargement().width();
    const SDL_Rect rect{part.x, part.y, part.width, part.height};
    // The part lies inside a buffer of whole rows: at x 8, y 2 of a picture 640 wide it starts at
    // pixel 2 * 640 + 8 = 1288, and the pitch below stays the full width.
    const std::uint32_t* first =
        picture_pixels_.data() +
        static_cast<std::size_t>(part.y) * static_cast<std::size_t>(width) +
        static_cast<std::size_t>(part.x);
    if (SDL_UpdateTexture(texture, &rect, first, width * BYTES_PER_PIXEL) != 0) {
        // The texture may not match the cache's record now, so the slot is forgotten and this draw
        // falls back to scaling.
        kept_.forget(place.slot);
        return nullptr;
    }
    return texture;
}

void PictureRenderer::draw_unkept(const SDL_Rect& target) {
    upload_page();
    const bool small = layout_.whole_factor_x == 1 && layout_.whole_factor_y == 1;
    SDL_SetTextureScaleMode(page_texture_.get(),
                            small ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    SDL_RenderCopy(renderer_, page_texture_.get(), nullptr, &target);
}

void PictureRenderer::clear_bars(int output_width, int output_height) {
    // Only the bars: the picture covers the rest, so no pixel is written
    // twice.
    const auto& p = layout_.picture;
    const SDL_Rect bars[] = {
        {0, 0, output_width, p.y},
        {0, p.y + p.height, output_width, output_height - p.y - p.height},
        {0, p.y, p.x, p.height},
        {p.x + p.width, p.y, output_width - p.x - p.width, p.height},
    };
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, SDL_ALPHA_OPAQUE);
    for (const auto& bar : bars) {
        // A 1440 x 1080 picture at x 240 of a 1920 x 1080 output has top and bottom bars of height
        // 0, skipped, and side bars 240 wide.
        if (bar.w > 0 && bar.h > 0) SDL_RenderFillRect(renderer_, &bar);
    }
}

void PictureRenderer::draw() {
    int width = 0;
    int height = 0;
    if (SDL_GetRendererOutputSize(renderer_, &width, &height) != 0) width = height = 0;
    layout_ = fit_picture(width, height, max_texture_side_);
    if (layout_.picture.empty()) {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, SDL_ALPHA_OPAQUE);
        SDL_RenderClear(renderer_);
        return;
    }
    SDL_Texture* finished = finished_page();
    clear_bars(width, height);
    const SDL_Rect target{layout_.picture.x, layout_.picture.y, layout_.picture.width,
                          layout_.picture.height};
    if (finished != nullptr) {
        SDL_RenderCopy(renderer_, finished, nullptr, &target);
    } else {
        draw_unkept(target);
    }
}

}  // namespace window
