/*
 * Checks the bookkeeping that lets a picture already drawn be shown again without drawing. Each
 * call to place names a slot for a page and says whether it needs drawing, and it also counts as a
 * use, so the order of calls decides which slot is given up next.
 */
#include "platform/browser/picture_slots.h"

#include <gtest/gtest.h>

namespace browser {
namespace {

// Pages with different dot positions differ in two pixels and so count as different pictures.
Page picture(std::uint8_t dot_at) {
    Page page{};
    page[dot_at] = 9;
    return page;
}

// Playback's cycle of six pictures: enlarged once each, then only shown.
TEST(PictureSlots, DrawEachPictureOnceWhileTheyAllFit) {
    PictureSlots slots(8);
    for (int round = 0; round < 3; ++round) {
        for (std::uint8_t p = 0; p < 6; ++p) {
            const auto place = slots.place(picture(p));
            EXPECT_EQ(place.needs_drawing, round == 0) << "picture " << int{p};
            EXPECT_EQ(place.slot, p);
        }
    }
}

// One pixel apart is another picture.
TEST(PictureSlots, NeverShowANearMiss) {
    PictureSlots slots(2);
    Page first{};
    Page second = first;
    second[PAGE_PIXELS - 1] = 1;
    EXPECT_TRUE(slots.place(first).needs_drawing);
    const auto place = slots.place(second);
    EXPECT_TRUE(place.needs_drawing);
    // Two slots hold both pages, so asking for the first again evicts nothing.
    EXPECT_NE(place.slot, slots.place(first).slot);
}

TEST(PictureSlots, GiveTheLongestUnusedSlotToANewPicture) {
    PictureSlots slots(2);
    const auto a = slots.place(picture(1));
    const auto b = slots.place(picture(2));
    slots.place(picture(1));  // a used again: b is the older
    const auto c = slots.place(picture(3));
    EXPECT_TRUE(c.needs_drawing);
    EXPECT_EQ(c.slot, b.slot);
    EXPECT_FALSE(slots.place(picture(1)).needs_drawing);
    EXPECT_EQ(slots.place(picture(1)).slot, a.slot);
    // Picture 2 lost its slot to picture 3, so it must be drawn anew.
    EXPECT_TRUE(slots.place(picture(2)).needs_drawing);
}

TEST(PictureSlots, ForgetEverythingWhenTheCanvasesAreCleared) {
    PictureSlots slots(3);
    slots.place(picture(1));
    slots.forget_all();
    EXPECT_TRUE(slots.place(picture(1)).needs_drawing);
}

TEST(PictureSlots, OneSlotRedrawsEveryChange) {
    // A count of 0 is raised to 1.
    PictureSlots slots(0);
    EXPECT_EQ(slots.count(), 1u);
    EXPECT_TRUE(slots.place(picture(1)).needs_drawing);
    EXPECT_TRUE(slots.place(picture(2)).needs_drawing);
    EXPECT_FALSE(slots.place(picture(2)).needs_drawing);
}

// At four bytes a pixel, 2880x2200 takes 25,344,000 bytes, and two of those fit in 64 MiB. The
// largest canvas exceeds the budget alone but still gets one slot, and an empty one gets the full
// eight.
TEST(SlotsForCanvas, KeepToTheMemoryBudgetFromOneToEight) {
    EXPECT_EQ(slots_for_canvas(320, 200), 8u);
    EXPECT_EQ(slots_for_canvas(1600, 1400), 7u);  // 8.5 MiB each in 64 MiB
    EXPECT_EQ(slots_for_canvas(2880, 2200), 2u);
    EXPECT_EQ(slots_for_canvas(20000, 20000), 1u);
    EXPECT_EQ(slots_for_canvas(0, 0), 8u);
}

}  // namespace
}  // namespace browser
