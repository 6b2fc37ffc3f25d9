#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/core/page_enlargement.h"
#include "platform/core/picture.h"
#include "platform/core/picture_cache.h"

namespace window {

// How many finished pages the window keeps (PictureCache): playback's six,
// which the drawing also shows in turn, so that the slot a page step finds
// unused for longest holds the page it shows as it was six steps before,
// one cross-section short. Within a bound on their memory: up to a picture
// of 2880x2160 (a 4K display) all six are kept, a larger one keeps fewer.
inline constexpr std::size_t MOST_KEPT_PAGES = 6;
inline constexpr std::int64_t KEPT_PAGE_BYTES = std::int64_t{192} << 20;

// The window's pages kept finished at the picture's size by the core's
// enlargement, whichever way the window shows them, so that at the same
// size the window shows the pixels every other screen does. It decides
// which slot holds a page and which of the slot's pixels to finish; the
// back end owns the slots' pixels. A page placed in a slot that was last
// finished from another page is finished again only where the two differ
// (a page step changes a few dots): all of it where the slot holds nothing
// known (new, forgotten, or made at another size).
class KeptPages {
  public:
    KeptPages();

    // The picture's size from now on; another size than before forgets
    // every page and returns true: the back end frees its slots.
    bool resize(int width, int height);
    const PageEnlargement& enlargement() const { return enlargement_; }
    std::size_t slots() const { return cache_.slots(); }

    // As PictureCache's.
    PictureCache::Place place(const Page& page) { return cache_.place(page); }
    void limit_slots(std::size_t count) { cache_.limit_slots(count); }
    std::size_t pages_held() const { return cache_.pages_held(); }
    // The slot's pixels are not known any more: finishing failed, or the
    // back end lost them.
    void forget(std::size_t slot);
    void forget_all();

    // `page`, just placed in `slot`, finished into `pixels` (the whole
    // picture's, row by row from the top, enlargement().width() to a row)
    // where the slot's own pixels need it. Gives the output pixels written:
    // the back end's slot takes those, the others stay as they are.
    PixelRect finish(std::size_t slot, const Page& page, ByteOrder order,
                     std::span<std::uint32_t> pixels);

  private:
    PictureCache cache_;
    PageEnlargement enlargement_{1, 1};
    // The page each slot's pixels were last finished from, by slot.
    std::vector<std::optional<Page>> finished_;
};

}  // namespace window
