/*
 * Looks a page up by its content and, on a miss, hands out an empty slot or the least recently
 * used one, judged by a counter that advances with each lookup. The slot is recorded as holding
 * the page before it is drawn, so the caller must draw when told to.
 */
#include "platform/browser/picture_slots.h"

#include <algorithm>
#include <cstdint>

namespace browser {

// At least one slot, since `place` dereferences what min_element finds.
PictureSlots::PictureSlots(std::size_t count) : slots_(std::max<std::size_t>(1, count)) {}

PictureSlots::Place PictureSlots::place(const Page& page) {
    ++clock_;
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        if (slots_[i].holds && slots_[i].page == page) {
            slots_[i].last_used = clock_;
            return {i, false};
        }
    }
    const auto oldest =
        std::min_element(slots_.begin(), slots_.end(), [](const Slot& a, const Slot& b) {
            // An empty slot goes first, then the one unused the longest.
            return a.holds != b.holds ? !a.holds : a.last_used < b.last_used;
        });
    oldest->page = page;
    oldest->holds = true;
    oldest->last_used = clock_;
    return {static_cast<std::size_t>(oldest - slots_.begin()), true};
}

void PictureSlots::forget_all() {
    for (Slot& slot : slots_) slot.holds = false;
}

std::size_t slots_for_canvas(int canvas_width, int canvas_height) {
    constexpr std::int64_t BUDGET_BYTES = std::int64_t{64} << 20;
    constexpr std::int64_t MOST = 8;
    const std::int64_t bytes =
        std::int64_t{std::max(1, canvas_width)} * std::int64_t{std::max(1, canvas_height)} * 4;
    // 1600x1200 takes 7,680,000 bytes, so 67,108,864 gives 8 slots; 3200x2400 takes 30,720,000 and
    // gives 2.
    return static_cast<std::size_t>(std::clamp<std::int64_t>(BUDGET_BYTES / bytes, 1, MOST));
}

}  // namespace browser
