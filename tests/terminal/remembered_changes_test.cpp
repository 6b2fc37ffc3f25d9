// What the terminal keeps of the changes ncurses wrote: found by the window a
// change starts from and its page, leading to the window it left.

#include "platform/terminal/remembered_changes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using terminal::RememberedChanges;
using terminal::WindowCell;
using terminal::WindowCells;

// Windows of four cells: `dots` in the first, the rest cleared.
WindowCells window(std::uint8_t dots, std::uint8_t ink = 12) {
    WindowCells cells{std::vector<WindowCell>(4), ink};
    cells.cells[0] = WindowCell{dots, 12};
    return cells;
}

// Pages told apart by their last pixel alone.
Page page(std::uint8_t last) {
    Page made{};
    made.back() = last;
    return made;
}

// What the change from the window now to `shown` wrote, which then moves
// the window on.
std::string replayed(RememberedChanges& changes, const Page& shown) {
    const RememberedChanges::Change* change = changes.find(shown);
    if (!change) return "(none)";
    EXPECT_EQ(change->page(), shown);
    if (!changes.replay(*change)) return "(found, but not from the window now)";
    return change->bytes;
}

// A round of three pages, from a window equal to the first round's first:
// its changes come again in turn, for ever.
TEST(RememberedChanges, ARoundComesAgainFromTheWindowItStartedFrom) {
    RememberedChanges changes(8);
    changes.start_from(window(0));
    changes.drawn(page(1), "to 1", window(1));
    changes.drawn(page(2), "to 2", window(2));
    changes.drawn(page(0), "to 0", window(0));
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(replayed(changes, page(1)), "to 1") << "round " << round;
        EXPECT_EQ(replayed(changes, page(2)), "to 2") << "round " << round;
        EXPECT_EQ(replayed(changes, page(0)), "to 0") << "round " << round;
    }
    EXPECT_EQ(changes.windows(), 3u);
}

// The same page from another window is another change: ncurses would write
// other bytes for it.
TEST(RememberedChanges, APageFromAnotherWindowIsNotFound) {
    struct Case {
        const char* name;
        WindowCells other;
    };
    for (const Case& other : {Case{"other cells", window(7)}, Case{"other ink", window(0, 9)}}) {
        RememberedChanges changes(8);
        changes.start_from(window(0));
        changes.drawn(page(1), "to 1", window(1));
        changes.start_from(other.other);
        EXPECT_EQ(replayed(changes, page(1)), "(none)") << other.name;
        // Nor did the search move the window: the change drawn now is from
        // the other window.
        changes.drawn(page(1), "other to 1", window(1));
        changes.start_from(other.other);
        EXPECT_EQ(replayed(changes, page(1)), "other to 1") << other.name;
        changes.start_from(window(0));
        EXPECT_EQ(replayed(changes, page(1)), "to 1") << other.name;
    }
}

// A change found, then the terminal taken elsewhere before it was written
// (a repaint while the page waited for its beat): it is no longer written.
TEST(RememberedChanges, AChangeFoundIsWrittenOnlyFromTheWindowItStartsFrom) {
    RememberedChanges changes(8);
    changes.start_from(window(0));
    changes.drawn(page(1), "to 1", window(1));
    changes.start_from(window(0));
    const RememberedChanges::Change* found = changes.find(page(1));
    ASSERT_NE(found, nullptr);
    changes.start_from(window(5));
    EXPECT_FALSE(changes.replay(*found));
    changes.lose_track();
    EXPECT_FALSE(changes.replay(*found));
    changes.start_from(window(0));
    EXPECT_TRUE(changes.replay(*found));
    EXPECT_EQ(replayed(changes, page(2)), "(none)");
}

TEST(RememberedChanges, APageOnePixelOffIsAnotherPage) {
    RememberedChanges changes(8);
    changes.start_from(window(0));
    changes.drawn(page(1), "to 1", window(1));
    changes.start_from(window(0));
    Page off = page(1);
    off.front() = 1;
    EXPECT_EQ(replayed(changes, off), "(none)");
    EXPECT_EQ(replayed(changes, page(1)), "to 1");
}

// Without a track (the first frame, after a full repaint) nothing is found
// and what is drawn is not kept, until the terminal follows from a window
// again.
TEST(RememberedChanges, NothingWithoutATrack) {
    RememberedChanges changes(8);
    changes.drawn(page(1), "untracked", window(1));
    EXPECT_EQ(changes.changes(), 0u);
    changes.start_from(window(0));
    changes.drawn(page(1), "to 1", window(1));
    changes.start_from(window(0));
    changes.lose_track();
    EXPECT_EQ(replayed(changes, page(1)), "(none)");
    changes.drawn(page(2), "untracked", window(2));
    EXPECT_EQ(changes.changes(), 1u);
    changes.start_from(window(0));
    EXPECT_EQ(replayed(changes, page(1)), "to 1");
}

// A change that wrote nothing is kept too, and leaves the window as it was.
TEST(RememberedChanges, AChangeThatWroteNothingStaysInTheWindow) {
    RememberedChanges changes(8);
    changes.start_from(window(0));
    changes.drawn(page(1), "", window(0));
    changes.drawn(page(2), "to 2", window(2));
    changes.start_from(window(0));
    EXPECT_EQ(replayed(changes, page(1)), "");
    EXPECT_EQ(replayed(changes, page(2)), "to 2");
}

// At most so many changes: the one unused for longest goes, and the
// windows only it held with it.
TEST(RememberedChanges, KeepsTheChangesUsedLatest) {
    RememberedChanges changes(2);
    changes.start_from(window(0));
    changes.drawn(page(1), "to 1", window(1));
    changes.start_from(window(5));
    changes.drawn(page(6), "to 6", window(6));
    // The first is used again: the second is the one unused for longest.
    changes.start_from(window(0));
    EXPECT_EQ(replayed(changes, page(1)), "to 1");
    changes.start_from(window(7));
    changes.drawn(page(8), "to 8", window(8));
    EXPECT_EQ(changes.changes(), 2u);
    changes.start_from(window(5));
    EXPECT_EQ(replayed(changes, page(6)), "(none)");
    changes.start_from(window(0));
    EXPECT_EQ(replayed(changes, page(1)), "to 1");
    changes.start_from(window(7));
    EXPECT_EQ(replayed(changes, page(8)), "to 8");
    // Windows 0 and 1, 7 and 8 (the one now): 5 and 6 went with their change.
    EXPECT_EQ(changes.windows(), 4u);
    changes.forget();
    EXPECT_EQ(changes.changes(), 0u);
    EXPECT_EQ(changes.windows(), 0u);
}

TEST(RememberedChanges, NoneKeptWithRoomForNone) {
    RememberedChanges changes(0);
    changes.start_from(window(0));
    changes.drawn(page(1), "to 1", window(1));
    changes.start_from(window(0));
    EXPECT_EQ(replayed(changes, page(1)), "(none)");
    EXPECT_EQ(changes.changes(), 0u);
    EXPECT_EQ(changes.windows(), 0u);
}

}  // namespace
