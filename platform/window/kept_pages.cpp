/*
 * Remembers for each cache slot the page its pixels were last finished from, so that finish can
 * compare pages and redraw only the difference.
 */
#include "platform/window/kept_pages.h"

namespace window {

KeptPages::KeptPages() : cache_(KEPT_PAGE_BYTES, MOST_KEPT_PAGES) {}

bool KeptPages::resize(int width, int height) {
    if (!cache_.resize(width, height)) return false;
    enlargement_ = PageEnlargement(width, height);
    finished_.assign(cache_.slots(), std::nullopt);
    return true;
}

void KeptPages::forget(std::size_t slot) {
    cache_.forget(slot);
    if (slot < finished_.size()) finished_[slot].reset();
}

void KeptPages::forget_all() {
    for (std::size_t slot = 0; slot < finished_.size(); ++slot) forget(slot);
}

PixelRect KeptPages::finish(std::size_t slot, const Page& page, ByteOrder order,
                            std::span<std::uint32_t> pixels) {
    // Until the first successful resize finished_ is empty, so every slot number is turned away
    // here.
    if (slot >= finished_.size() || pixels.size() < enlargement_.pixel_count()) return {};
    std::optional<Page>& finished = finished_[slot];
    const PixelRect part = finished ? enlargement_.reach(changed_part(*finished, page))
                                    : PixelRect{0, 0, enlargement_.width(), enlargement_.height()};
    enlargement_.enlarge_part(page, part, order, pixels);
    // Recorded before the back end has taken the pixels: if that fails it must call forget, or the
    // next comparison passes over pixels the slot never got.
    finished = page;
    return part;
}

}  // namespace window
