#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/picture.h"

// Which pages a screen keeps finished at the size it shows them, one slot
// each (a texture, a canvas), so that a page shown again (playback cycles
// through six) goes on screen as it was finished rather than being finished
// again. A page is found only when every pixel is the same, so the screen
// never shows a near miss.
//
// The cache decides which slot holds what; the back end owns the slots. It
// makes a slot the first time the cache hands out its number (numbers are
// handed out from 0 up, each new one the lowest not made yet), finishes a page
// into it when told to, and frees them all when a resize forgets everything.
class PictureCache {
  public:
    // At most `most_pages` slots, fewer where their pixels (4 bytes each)
    // would pass `budget_bytes`, and never fewer than one.
    PictureCache(std::int64_t budget_bytes, std::size_t most_pages);

    // The size of a finished page, in pixels. Another size than before
    // forgets every page and returns true: the back end frees its slots,
    // made at the old size.
    bool resize(int width, int height);
    // How many slots there are at this size.
    std::size_t slots() const { return slots_.size(); }

    struct Place {
        std::size_t slot = 0;
        // The slot holds another page or none: finish this one into it.
        bool needs_drawing = true;
    };
    // The slot that holds `page`. Else the first slot that holds nothing,
    // else the one unused for longest: from now on it holds `page`.
    Place place(const Page& page);

    // The slot holds no page: finishing the page into it failed, or the back
    // end lost what it held.
    void forget(std::size_t slot);
    // The back end can make no slot past its first `count` (at least one) at
    // this size: the cache keeps to those until the next resize.
    void limit_slots(std::size_t count);

    // Pages held at the moment.
    std::size_t pages_held() const;

  private:
    struct Slot {
        Page page{};
        bool holds = false;
        std::uint64_t last_used = 0;
    };
    std::size_t slots_at_size() const;

    std::int64_t budget_bytes_;
    std::size_t most_pages_;
    int width_ = 0;
    int height_ = 0;
    std::vector<Slot> slots_;
    std::uint64_t uses_ = 0;
};
