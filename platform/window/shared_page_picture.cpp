/*
 * Keeps finished pages in server-side images and redraws one only when the cache does not hold it.
 * The order of calls is set_page, draw, then present: draw fits the picture to the window and
 * records the slot in drawn_, which present shows. KeptPages decides the slot, and X11SharedPages
 * holds the pixels under the same number.
 */
#include "platform/window/shared_page_picture.h"

#include <utility>

namespace window {

std::unique_ptr<SharedPagePicture> SharedPagePicture::create(SDL_Window* window) {
    auto images = X11SharedPages::open(window);
    if (!images) return nullptr;
    return std::unique_ptr<SharedPagePicture>(new SharedPagePicture(std::move(images)));
}

SharedPagePicture::SharedPagePicture(std::unique_ptr<X11SharedPages> images)
    : images_(std::move(images)) {}

void SharedPagePicture::set_page(const Page& page) {
    page_ = page;
}

void SharedPagePicture::forget_kept_pages() {
    kept_.forget_all();
}

std::optional<std::size_t> SharedPagePicture::finished_page() {
    if (kept_.resize(layout_.picture.width, layout_.picture.height)) {
        images_->resize(layout_.picture.width, layout_.picture.height);
    }
    PictureCache::Place place = kept_.place(page_);
    if (!place.needs_drawing) return place.slot;
    // A slot equal to the image count has no image yet, so one is made before any pixels are
    // written.
    if (place.slot == images_->slots() && !images_->make_slot()) {
        if (images_->slots() == 0) {
            kept_.forget(place.slot);
            return std::nullopt;
        }
        // The server can make no more: the pages kept make room.
        kept_.limit_slots(images_->slots());
        // Asked again under the lower limit: with 3 images, slot 3 could not be made, so the page
        // must take one of 0 to 2.
        place = kept_.place(page_);
    }
    kept_.finish(place.slot, page_, ByteOrder::argb_word, images_->pixels(place.slot));
    return place.slot;
}

bool SharedPagePicture::draw(int width, int height) {
    width_ = width;
    height_ = height;
    layout_ = fit_picture(width, height, 0);
    drawn_ = layout_.picture.empty() ? std::nullopt : finished_page();
    return drawn_.has_value();
}

void SharedPagePicture::present() {
    if (!drawn_) return;
    images_->show(*drawn_, layout_.picture.x, layout_.picture.y, width_, height_);
}

}  // namespace window
