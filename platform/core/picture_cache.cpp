/*
 * Keeps recently used pages in slots whose number depends on the picture size and a byte budget.
 * `place` finds the slot that already holds an equal page, or else fills a free one, or else
 * replaces the least recently used. Slot numbers stay meaningful only until `resize` empties the
 * slots or `limit_slots` cuts them down.
 */
#include "platform/core/picture_cache.h"

#include <algorithm>

namespace {

constexpr std::int64_t BYTES_PER_PIXEL = 4;

}  // namespace

// `slots_at_size` reads the other members, so `slots_` must be declared after them.
PictureCache::PictureCache(std::int64_t budget_bytes, std::size_t most_pages)
    : budget_bytes_(budget_bytes),
      most_pages_(std::max<std::size_t>(1, most_pages)),
      slots_(slots_at_size()) {}

std::size_t PictureCache::slots_at_size() const {
    // Pixels first, then bytes, so that no size an int can name overflows.
    const std::int64_t pixels = std::int64_t{std::max(1, width_)} * std::max(1, height_);
    // A budget of 8,000,000 bytes at 640x480 gives 2,000,000 / 307,200, so 6 slots if
    // `most_pages_` allows. A picture over the budget still gets one.
    return static_cast<std::size_t>(std::clamp<std::int64_t>(
        budget_bytes_ / BYTES_PER_PIXEL / pixels, 1, static_cast<std::int64_t>(most_pages_)));
}

bool PictureCache::resize(int width, int height) {
    if (width == width_ && height == height_) return false;
    width_ = width;
    height_ = height;
    slots_.assign(slots_at_size(), Slot{});
    return true;
}

PictureCache::Place PictureCache::place(const Page& page) {
    ++uses_;
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        if (slots_[i].holds && slots_[i].page == page) {
            slots_[i].last_used = uses_;
            return {i, false};
        }
    }
    auto slot = std::find_if(slots_.begin(), slots_.end(), [](const Slot& s) { return !s.holds; });
    if (slot == slots_.end()) {
        slot = std::min_element(slots_.begin(), slots_.end(), [](const Slot& a, const Slot& b) {
            return a.last_used < b.last_used;
        });
    }
    slot->page = page;
    slot->holds = true;
    slot->last_used = uses_;
    // True tells the caller that the slot's contents were just replaced.
    return {static_cast<std::size_t>(slot - slots_.begin()), true};
}

void PictureCache::forget(std::size_t slot) {
    if (slot < slots_.size()) slots_[slot].holds = false;
}

void PictureCache::limit_slots(std::size_t count) {
    // Can only shrink, dropping the highest-numbered slots however recently used; the next change
    // of size works out the count afresh.
    slots_.resize(std::clamp<std::size_t>(count, 1, slots_.size()));
}

std::size_t PictureCache::pages_held() const {
    return static_cast<std::size_t>(
        std::count_if(slots_.begin(), slots_.end(), [](const Slot& s) { return s.holds; }));
}
