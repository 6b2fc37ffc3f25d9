#include "platform/window/kept_pages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/case_name.h"

namespace window {
namespace {

constexpr std::uint8_t DOT = 9;
constexpr std::uint32_t SENTINEL = 0x12345678;

// The two ways the window keeps its pages' pixels: in images of its own,
// each finished where it is (the X server's shared images), or uploaded
// from one picture the finishing writes into, only the part it wrote (SDL's
// textures).
enum class SlotPixels { finished_in_place, uploaded_part };

// A back end's slots, in memory, at most `most_slots` of them, each holding
// what its pixels would show.
class MemorySlots {
  public:
    MemorySlots(SlotPixels way, std::size_t most_slots) : way_(way), most_slots_(most_slots) {}

    void resize(int width, int height) {
        if (!kept_.resize(width, height)) return;
        slots_.clear();
        picture_.assign(kept_.enlargement().pixel_count(), SENTINEL);
    }

    // The slot that shows `page` after it was shown, and the output pixels
    // finished for it (empty where it was kept).
    std::pair<std::size_t, PixelRect> show(const Page& page) {
        PictureCache::Place place = kept_.place(page);
        if (!place.needs_drawing) return {place.slot, {}};
        if (place.slot == slots_.size()) {
            if (slots_.size() == most_slots_) {
                kept_.limit_slots(slots_.size());
                place = kept_.place(page);
            } else {
                // A new slot holds whatever its memory held.
                slots_.emplace_back(kept_.enlargement().pixel_count(), SENTINEL);
            }
        }
        std::vector<std::uint32_t>& slot = slots_[place.slot];
        if (way_ == SlotPixels::finished_in_place) {
            return {place.slot, kept_.finish(place.slot, page, ByteOrder::argb_word, slot)};
        }
        const PixelRect part = kept_.finish(place.slot, page, ByteOrder::argb_word, picture_);
        const auto width = static_cast<std::size_t>(kept_.enlargement().width());
        for (int y = part.y; y < part.y + part.height; ++y) {
            for (int x = part.x; x < part.x + part.width; ++x) {
                const std::size_t at = static_cast<std::size_t>(y) * width + std::size_t(x);
                slot[at] = picture_[at];
            }
        }
        return {place.slot, part};
    }

    const std::vector<std::uint32_t>& pixels(std::size_t slot) const { return slots_[slot]; }
    KeptPages& kept() { return kept_; }

  private:
    SlotPixels way_;
    std::size_t most_slots_;
    KeptPages kept_;
    std::vector<std::vector<std::uint32_t>> slots_;
    std::vector<std::uint32_t> picture_;
};

// What the core's enlargement makes of `page` at the slots' size.
std::vector<std::uint32_t> enlarged(const Page& page, const KeptPages& kept) {
    std::vector<std::uint32_t> pixels(kept.enlargement().pixel_count());
    kept.enlargement().enlarge(page, ByteOrder::argb_word, pixels);
    return pixels;
}

// Where a slot differs from the page's enlargement: none, else the first.
std::string difference(const std::vector<std::uint32_t>& shown,
                       const std::vector<std::uint32_t>& expected, int width) {
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (shown[i] != expected[i]) {
            std::ostringstream out;
            out << "differs first at " << i % std::size_t(width) << "," << i / std::size_t(width)
                << ": " << std::hex << shown[i] << " for " << expected[i];
            return out.str();
        }
    }
    return "";
}

bool within(const PixelRect& part, const PixelRect& bound) {
    return part.empty() || (part.x >= bound.x && part.y >= bound.y &&
                            part.x + part.width <= bound.x + bound.width &&
                            part.y + part.height <= bound.y + bound.height);
}

// A back end that makes every slot the cache asks for.
constexpr std::size_t ANY_NUMBER = 64;

struct Keeping {
    const char* name;
    SlotPixels way;
    int width;
    int height;
    // Slots the back end can make.
    std::size_t most_slots;
};

void PrintTo(const Keeping& keeping, std::ostream* out) {
    *out << keeping.name;
}

class KeptPagesFinishing : public testing::TestWithParam<Keeping> {};

// Six pages shown in turn, each given a dot just before it is shown again,
// as the drawing's page steps give each page a cross-section: every slot
// shows its page's enlargement exactly, and once each page has a slot, a
// step finishes only the output pixels that show the dot it added.
TEST_P(KeptPagesFinishing, EachStepShowsTheEnlargementAndFinishesOnlyWhatChanged) {
    const Keeping& keeping = GetParam();
    MemorySlots slots(keeping.way, keeping.most_slots);
    slots.resize(keeping.width, keeping.height);
    const int width = slots.kept().enlargement().width();
    // The pages already differ everywhere, as the drawing's six do.
    std::vector<Page> pages(6);
    for (std::size_t n = 0; n < pages.size(); ++n) {
        for (std::size_t i = n * 37; i < PAGE_PIXELS; i += 1013) pages[n][i] = DOT;
    }
    const bool all_kept = std::min(slots.kept().slots(), keeping.most_slots) >= pages.size();
    for (int step = 0; step < 60; ++step) {
        const std::size_t n = std::size_t(step) % pages.size();
        const int column = (step * 53) % SCREEN_WIDTH;
        const int row = (step * 29) % SCREEN_HEIGHT;
        pages[n][std::size_t(row * SCREEN_WIDTH + column)] = DOT;
        const auto [slot, part] = slots.show(pages[n]);
        ASSERT_EQ(difference(slots.pixels(slot), enlarged(pages[n], slots.kept()), width), "")
            << "step " << step;
        if (all_kept && step >= 6) {
            const PixelRect dot = slots.kept().enlargement().reach({column, row, 1, 1});
            EXPECT_TRUE(within(part, dot))
                << "step " << step << " finished " << part.width << "x" << part.height << " at "
                << part.x << "," << part.y << " for one dot";
        }
    }
}

// Pages that come back unchanged, in another order, after slots were
// forgotten (the renderer lost them) and at another size: each shows the
// enlargement of the page, to the last pixel.
TEST_P(KeptPagesFinishing, ShowsThePageGivenWhateverCameBefore) {
    const Keeping& keeping = GetParam();
    MemorySlots slots(keeping.way, keeping.most_slots);
    slots.resize(keeping.width, keeping.height);
    std::vector<Page> pages(9);
    for (std::size_t n = 0; n < pages.size(); ++n) {
        for (std::size_t i = 0; i < PAGE_PIXELS; ++i) {
            pages[n][i] = static_cast<std::uint8_t>((i / 3 + i / SCREEN_WIDTH * n) % 16);
        }
    }
    Page plotted = pages[0];
    plotted[100 * SCREEN_WIDTH + 100] = DOT;
    const std::vector<const Page*> order = {
        &pages[0], &pages[1], &pages[0], &plotted,  &pages[0], &pages[2], &pages[3], &pages[4],
        &pages[5], &pages[6], &pages[7], &pages[8], &pages[0], &plotted,  &pages[8], &pages[5]};
    const auto show_all = [&](const char* when) {
        for (std::size_t i = 0; i < order.size(); ++i) {
            const auto [slot, part] = slots.show(*order[i]);
            ASSERT_EQ(difference(slots.pixels(slot), enlarged(*order[i], slots.kept()),
                                 slots.kept().enlargement().width()),
                      "")
                << when << ", page " << i;
        }
    };
    show_all("first");
    slots.kept().forget(0);
    slots.kept().forget_all();
    show_all("after the slots were forgotten");
    slots.resize(keeping.width / 2 + 1, keeping.height / 2 + 3);
    show_all("at another size");
}

INSTANTIATE_TEST_SUITE_P(
    Ways, KeptPagesFinishing,
    testing::Values(
        // Between the whole factors across and down (3.125 and 3.75).
        Keeping{"images_between_factors", SlotPixels::finished_in_place, 1000, 750, ANY_NUMBER},
        Keeping{"textures_between_factors", SlotPixels::uploaded_part, 1000, 750, ANY_NUMBER},
        // Smaller than the page across: the filter alone shrinks it.
        Keeping{"textures_below_the_page", SlotPixels::uploaded_part, 266, 200, ANY_NUMBER},
        Keeping{"images_opening_size", SlotPixels::finished_in_place, 960, 720, ANY_NUMBER},
        // A back end that can make only two slots.
        Keeping{"images_two_slots", SlotPixels::finished_in_place, 1000, 750, 2},
        Keeping{"textures_two_slots", SlotPixels::uploaded_part, 700, 525, 2}),
    CaseName{});

}  // namespace
}  // namespace window
