#include "platform/core/picture_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <list>
#include <map>
#include <ostream>
#include <random>

#include "tests/support/case_name.h"

namespace {

constexpr std::int64_t MIB = std::int64_t{1} << 20;
// Enough for every test page at every size the tests use.
constexpr std::int64_t AMPLE = 1024 * MIB;

Page picture(int dot_at) {
    Page page{};
    page[static_cast<std::size_t>(dot_at)] = 9;
    return page;
}

// A cache of `slots` slots at the page's own size.
PictureCache cache_of(std::size_t slots) {
    PictureCache cache(AMPLE, slots);
    cache.resize(SCREEN_WIDTH, SCREEN_HEIGHT);
    return cache;
}

// Playback's cycle of six pictures: finished once each, then only shown.
TEST(PictureCache, FinishesEachPageOnceWhileTheyAllFit) {
    PictureCache cache = cache_of(8);
    for (int round = 0; round < 3; ++round) {
        for (int p = 0; p < 6; ++p) {
            const auto place = cache.place(picture(p));
            EXPECT_EQ(place.needs_drawing, round == 0) << "round " << round << ", page " << p;
            EXPECT_EQ(place.slot, static_cast<std::size_t>(p));
        }
        EXPECT_EQ(cache.pages_held(), 6u);
    }
}

// One pixel apart is another page.
TEST(PictureCache, NeverFindsANearMiss) {
    PictureCache cache = cache_of(2);
    Page first{};
    Page second = first;
    second[PAGE_PIXELS - 1] = 1;
    EXPECT_TRUE(cache.place(first).needs_drawing);
    const auto place = cache.place(second);
    EXPECT_TRUE(place.needs_drawing);
    EXPECT_NE(place.slot, cache.place(first).slot);
}

TEST(PictureCache, GivesTheSlotUnusedLongestToANewPage) {
    PictureCache cache = cache_of(3);
    const auto a = cache.place(picture(1));
    const auto b = cache.place(picture(2));
    const auto c = cache.place(picture(3));
    cache.place(picture(1));  // a used again: b is now the oldest, then c
    const auto d = cache.place(picture(4));
    EXPECT_TRUE(d.needs_drawing);
    EXPECT_EQ(d.slot, b.slot);
    const auto e = cache.place(picture(5));
    EXPECT_EQ(e.slot, c.slot);
    const auto f = cache.place(picture(6));
    EXPECT_EQ(f.slot, a.slot);
    EXPECT_TRUE(cache.place(picture(2)).needs_drawing);
}

TEST(PictureCache, OneSlotFinishesEveryChange) {
    PictureCache cache(AMPLE, 0);
    EXPECT_EQ(cache.slots(), 1u);
    EXPECT_TRUE(cache.place(picture(1)).needs_drawing);
    EXPECT_TRUE(cache.place(picture(2)).needs_drawing);
    EXPECT_FALSE(cache.place(picture(2)).needs_drawing);
}

// A slot whose page was lost is the first one a new page takes, before any
// page still held is put out, even one shown long ago; the other slots keep
// theirs.
TEST(PictureCache, AForgottenSlotIsTakenBeforeAnyHeldPage) {
    PictureCache cache = cache_of(3);
    cache.place(picture(1));
    cache.place(picture(2));
    const auto lost = cache.place(picture(3));
    cache.forget(lost.slot);
    EXPECT_EQ(cache.pages_held(), 2u);
    const auto next = cache.place(picture(4));
    EXPECT_TRUE(next.needs_drawing);
    EXPECT_EQ(next.slot, lost.slot);
    EXPECT_FALSE(cache.place(picture(1)).needs_drawing);
    EXPECT_FALSE(cache.place(picture(2)).needs_drawing);
    EXPECT_TRUE(cache.place(picture(3)).needs_drawing);
}

// A back end that could make only two slots: the third page takes the
// older of those two, and no number past them is handed out again.
TEST(PictureCache, KeepsToTheSlotsTheBackEndCouldMake) {
    PictureCache cache = cache_of(4);
    const auto a = cache.place(picture(1));
    cache.place(picture(2));
    const auto unmade = cache.place(picture(3));
    ASSERT_EQ(unmade.slot, 2u);
    cache.limit_slots(2);
    EXPECT_EQ(cache.slots(), 2u);
    const auto c = cache.place(picture(3));
    EXPECT_TRUE(c.needs_drawing);
    EXPECT_EQ(c.slot, a.slot);
    for (int p = 4; p < 10; ++p) EXPECT_LT(cache.place(picture(p)).slot, 2u);
    // At least one slot, whatever the back end says.
    cache.limit_slots(0);
    EXPECT_EQ(cache.slots(), 1u);
    // The next size may have them all again.
    cache.resize(640, 400);
    EXPECT_EQ(cache.slots(), 4u);
}

TEST(PictureCache, AResizeForgetsEveryPage) {
    PictureCache cache(AMPLE, 4);
    EXPECT_TRUE(cache.resize(400, 300));
    cache.place(picture(1));
    cache.place(picture(2));
    EXPECT_FALSE(cache.resize(400, 300)) << "the same size keeps its pages";
    EXPECT_FALSE(cache.place(picture(1)).needs_drawing);
    // Another shape with as many pixels is another size: its slots differ.
    EXPECT_TRUE(cache.resize(300, 400));
    EXPECT_EQ(cache.pages_held(), 0u);
    const auto first = cache.place(picture(2));
    EXPECT_TRUE(first.needs_drawing);
    EXPECT_EQ(first.slot, 0u) << "slots are made again from the first";
    EXPECT_TRUE(cache.place(picture(1)).needs_drawing);
}

// How many slots a size has under each back end's limits.
struct BudgetCase {
    const char* name;
    std::int64_t budget_bytes;
    std::size_t most_pages;
    int width;
    int height;
    std::size_t slots;
};

void PrintTo(const BudgetCase& c, std::ostream* out) {
    *out << c.name;
}

class PictureCacheBudget : public testing::TestWithParam<BudgetCase> {};

TEST_P(PictureCacheBudget, HoldsAsManySlotsAsTheBudgetFits) {
    const BudgetCase& c = GetParam();
    PictureCache cache(c.budget_bytes, c.most_pages);
    cache.resize(c.width, c.height);
    EXPECT_EQ(cache.slots(), c.slots);
}

constexpr std::int64_t WINDOW_BUDGET = 192 * MIB;
constexpr std::int64_t CANVAS_BUDGET = 64 * MIB;

INSTANTIATE_TEST_SUITE_P(
    Sizes, PictureCacheBudget,
    testing::Values(BudgetCase{"WindowOpening", WINDOW_BUDGET, 7, 960, 720, 7},
                    BudgetCase{"WindowOf2880x2160", WINDOW_BUDGET, 7, 2880, 2160, 7},
                    BudgetCase{"Window4K", WINDOW_BUDGET, 7, 3840, 2160, 6},
                    BudgetCase{"WindowHuge", WINDOW_BUDGET, 7, 20000, 20000, 1},
                    BudgetCase{"CanvasOfThePage", CANVAS_BUDGET, 8, 320, 200, 8},
                    BudgetCase{"CanvasOf1600x1400", CANVAS_BUDGET, 8, 1600, 1400, 7},
                    BudgetCase{"CanvasOf2880x2200", CANVAS_BUDGET, 8, 2880, 2200, 2},
                    BudgetCase{"CanvasHuge", CANVAS_BUDGET, 8, 20000, 20000, 1},
                    BudgetCase{"NoSizeYet", CANVAS_BUDGET, 8, 0, 0, 8},
                    BudgetCase{"LargestSize", CANVAS_BUDGET, 8, INT_MAX, INT_MAX, 1},
                    BudgetCase{"NoBudget", 0, 8, 320, 200, 1}),
    CaseName{});

// A long run of pages coming back and being lost, against a plain list of
// the pages in the order they were last shown: a page is found exactly when
// the list holds it, and a page that puts another out puts out the one shown
// longest ago. New slot numbers come from 0 up, as the back end makes them.
TEST(PictureCacheRule, IsLeastRecentlyUsedOverAnyRun) {
    for (const std::size_t slots : {1u, 2u, 3u, 7u}) {
        SCOPED_TRACE(testing::Message() << slots << " slots");
        PictureCache cache = cache_of(slots);
        std::list<int> recent;            // front: shown longest ago
        std::map<std::size_t, int> held;  // the slots' pages, as the cache said
        std::size_t handed_out = 0;
        std::mt19937 random(20240611u);
        for (int step = 0; step < 4000; ++step) {
            if (random() % 10 == 0 && !held.empty()) {
                auto lost = held.begin();
                std::advance(lost, random() % held.size());
                recent.remove(lost->second);
                cache.forget(lost->first);
                held.erase(lost);
                continue;
            }
            const int page = static_cast<int>(random() % 10);
            const bool known = std::find(recent.begin(), recent.end(), page) != recent.end();
            const auto place = cache.place(picture(page));
            ASSERT_EQ(place.needs_drawing, !known) << "step " << step;
            ASSERT_LT(place.slot, slots);
            if (place.slot >= handed_out) {
                ASSERT_EQ(place.slot, handed_out) << "step " << step;
                ++handed_out;
            }
            if (known) {
                ASSERT_EQ(held.at(place.slot), page) << "step " << step;
                recent.remove(page);
            } else if (held.contains(place.slot)) {
                ASSERT_EQ(recent.size(), slots) << "a page put out while a slot was free";
                ASSERT_EQ(held.at(place.slot), recent.front()) << "step " << step;
                recent.pop_front();
            }
            held[place.slot] = page;
            recent.push_back(page);
            ASSERT_EQ(cache.pages_held(), recent.size());
        }
    }
}

}  // namespace
