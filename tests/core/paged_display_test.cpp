/*
 * Exercises the display's page and drawing rules without a host, clock or screen. A display starts
 * in text mode; select_screen makes its pages available, set_window then lays world coordinates
 * over them, and plots go to the active page. Operations return a VisualEffect that says what part
 * of the shown page a host has to present again. Values out of range raise IllegalFunctionCall,
 * whose place names the operation and the reason.
 */
#include "platform/core/paged_display.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/core/illegal_function_call.h"
#include "platform/core/platform.h"
#include "tests/support/case_name.h"

namespace {

constexpr int MODE = Platform::GRAPHICS_MODE;

// Pages are stored row by row from the top: column 0 of row 199 is index 199 * 320 = 63680.
// Nothing here checks the range, so pass a column and row that lie on the page.
std::uint8_t pixel(const Page& page, int column, int row) {
    return page[static_cast<std::size_t>(row) * SCREEN_WIDTH + static_cast<std::size_t>(column)];
}

// Counts pixels whose colour is not 0, so tests plot in colours such as 9 and 4 that differ from a
// blank page.
int lit_pixels(const Page& page) {
    int lit = 0;
    for (const std::uint8_t p : page) lit += p != 0;
    return lit;
}

// The display as the program sets it up: drawing on page 1, showing page 0,
// the world window (0, 1)-(600, 400).
class ProgramDisplay : public ::testing::Test {
  protected:
    // The mode switch comes first because set_window is refused in text mode.
    void SetUp() override {
        display.select_screen(MODE, 1, 0);
        display.set_window(0, 1, 600, 400);
    }
    PagedDisplay display;
};

// `column` and `row` are looked at only when `on_screen` is true; the zeros in the other rows are
// fillers.
struct MappingCase {
    const char* name;
    float x, y;
    bool on_screen;
    int column, row;
};

class WorldMapping : public ProgramDisplay, public ::testing::WithParamInterface<MappingCase> {};

// The column is x * 319 / 600 and the row (400 - y) * 199 / 399, each rounded to the nearest whole
// number. World y grows upwards and rows grow downwards: y = 200 gives 99.75, hence row 100.
TEST_P(WorldMapping, PlotsThePixelTheWorldPointMapsTo) {
    const MappingCase& c = GetParam();
    display.plot(c.x, c.y, 9);
    const Page& page = display.page(1);
    if (!c.on_screen) {
        // A point that misses the screen is dropped, not moved to the nearest edge, and this goes
        // for NaN and infinity too.
        EXPECT_EQ(lit_pixels(page), 0);
        return;
    }
    // The count comes with the position so that a second, stray pixel would fail the test as well.
    EXPECT_EQ(lit_pixels(page), 1);
    EXPECT_EQ(pixel(page, c.column, c.row), 9);
}

INSTANTIATE_TEST_SUITE_P(
    Points, WorldMapping,
    ::testing::Values(
        MappingCase{"bottom_left_corner", 0, 1, true, 0, 199},
        MappingCase{"top_right_corner", 600, 400, true, 319, 0},
        // The extended product lies just below 159.5; in double it would
        // round to 159.5 exactly and then to 160.
        MappingCase{"centre_column_needs_extended_precision", 300, 200, true, 159, 100},
        MappingCase{"half_row_needs_extended_precision", 300, 200.5f, true, 159, 99},
        MappingCase{"left_of_screen", -1, 200, false, 0, 0},
        MappingCase{"right_of_screen", 601, 200, false, 0, 0},
        MappingCase{"above_screen", 300, 402, false, 0, 0},
        MappingCase{"below_screen", 300, -1, false, 0, 0},
        // Half a row beyond an edge still rounds onto it.
        MappingCase{"just_below_bottom_rounds_onto_it", 300, 0, true, 159, 199},
        // Off by less than half a pixel still lands on the edge.
        MappingCase{"just_beyond_top_rounds_onto_it", 300, 400.9f, true, 159, 0},
        MappingCase{"far_away", 1e30f, -1e30f, false, 0, 0},
        MappingCase{"not_a_number", std::numeric_limits<float>::quiet_NaN(), 200, false, 0, 0},
        MappingCase{"infinite", std::numeric_limits<float>::infinity(), 200, false, 0, 0}),
    CaseName{});

// With 319 and not 320 on top, the far edge x = 600 lands on the last column, 319, instead of one
// past it. The lower part is the window's extent: 600 - 0 and 400 - 1.
TEST_F(ProgramDisplay, ScalesUseTheLastIndexAsNumerator) {
    // The window can be absent, so it is checked before it is dereferenced.
    ASSERT_TRUE(display.window());
    EXPECT_EQ(display.window()->scale_x, 319.0 / 600.0);
    EXPECT_EQ(display.window()->scale_y, 199.0 / 399.0);
    EXPECT_EQ(display.window()->y_min, 1.0);
    EXPECT_EQ(display.window()->y_max, 400.0);
}

// The corners are given in reverse, yet (0, 1) must still be the bottom left pixel: swapping them
// does not mirror the picture.
TEST(WorldWindowCorners, TheSmallerOfEachPairBecomesTheMinimum) {
    PagedDisplay display;
    display.select_screen(MODE, 1, 1);
    display.set_window(600, 400, 0, 1);
    display.plot(0, 1, 4);
    EXPECT_EQ(pixel(display.page(1), 0, 199), 4);
}

// The second colour must stand alone: combining 9 and 4 bitwise, by OR or XOR, would leave 13.
TEST_F(ProgramDisplay, PlotReplacesTheColourOnTheActivePageOnly) {
    display.plot(0, 1, 9);
    display.plot(0, 1, 4);
    EXPECT_EQ(pixel(display.page(1), 0, 199), 4);
    EXPECT_EQ(lit_pixels(display.page(0)), 0);
}

// Only the first select_screen blanks the pages. The plot on page 3 also shows that the window set
// before still applies, with no new set_window.
TEST_F(ProgramDisplay, LaterSelectScreenKeepsEveryPageAndTheWindow) {
    display.plot(10, 10, 9);
    display.select_screen(MODE, 3, 0);
    display.plot(20, 20, 9);
    EXPECT_EQ(lit_pixels(display.page(1)), 1);
    EXPECT_EQ(lit_pixels(display.page(3)), 1);
    EXPECT_TRUE(display.window());
    EXPECT_EQ(display.active_page(), 3);
    EXPECT_EQ(display.visual_page(), 0);
}

// Page 1 is given a pixel first, so that a clear reaching beyond active page 2 would show.
TEST_F(ProgramDisplay, ClearScreenClearsTheActivePageAndKeepsTheWindow) {
    display.plot(10, 10, 9);
    display.select_screen(MODE, 2, 0);
    display.plot(10, 10, 9);
    display.clear_screen();
    EXPECT_EQ(lit_pixels(display.page(2)), 0);
    EXPECT_EQ(lit_pixels(display.page(1)), 1);
    ASSERT_TRUE(display.window());
    EXPECT_EQ(display.window()->x_max, 600.0);
}

TEST_F(ProgramDisplay, CopyPageCopiesAndLeavesTheSource) {
    display.plot(10, 10, 9);
    display.copy_page(1, 5);
    EXPECT_EQ(display.page(5), display.page(1));
    EXPECT_EQ(lit_pixels(display.page(1)), 1);
}

// Page 0 is the visual page, and a copy onto it from another page reports whole_page; from itself
// it reports none, so a host has nothing to present.
TEST_F(ProgramDisplay, CopyPageOntoItselfChangesNothing) {
    display.plot(10, 10, 9);
    // A copy of the page by value; a reference would compare the page with itself.
    const Page before = display.page(1);
    EXPECT_EQ(display.copy_page(1, 1), VisualEffect::none);
    EXPECT_EQ(display.copy_page(0, 0), VisualEffect::none);
    EXPECT_EQ(display.page(1), before);
}

// The switch out of text mode reports whole_page although the pages are blank, because the shown
// page has to appear for the first time.
TEST(ModeSwitch, FirstSelectScreenStartsWithBlankPagesAndNoWindow) {
    PagedDisplay display;
    EXPECT_FALSE(display.in_graphics_mode());
    EXPECT_EQ(display.select_screen(MODE, 1, 0), VisualEffect::whole_page);
    EXPECT_TRUE(display.in_graphics_mode());
    EXPECT_FALSE(display.window());
    for (int page = 0; page < PagedDisplay::PAGE_COUNT; ++page) {
        EXPECT_EQ(lit_pixels(display.page(page)), 0) << "page " << page;
    }
}

// What each operation tells a host to present: only changes of the visual
// page count, and a whole-page change is reported even when the pixels match.
TEST(VisualEffectTable, EachOperationReportsItsEffectOnTheVisualPage) {
    struct Row {
        const char* name;
        // A plain function pointer, so the lambdas in the rows cannot capture anything and must
        // work on the display passed to them.
        VisualEffect (*act)(PagedDisplay&);
        VisualEffect expected;
    };
    // Pages 3 and 0 are both blank in the first row, and the copy still reports whole_page: the
    // effect follows from the operation, without comparing pixels.
    const Row rows[] = {
        {"copy onto the visual page", [](PagedDisplay& d) { return d.copy_page(3, 0); },
         VisualEffect::whole_page},
        {"copy onto another page", [](PagedDisplay& d) { return d.copy_page(3, 4); },
         VisualEffect::none},
        {"flip to another visual page", [](PagedDisplay& d) { return d.select_screen(MODE, 1, 2); },
         VisualEffect::whole_page},
        {"select keeping the visual page",
         [](PagedDisplay& d) { return d.select_screen(MODE, 0, 0); }, VisualEffect::none},
        {"clear a hidden page", [](PagedDisplay& d) { return d.clear_screen(); },
         VisualEffect::none},
        {"plot on a hidden page", [](PagedDisplay& d) { return d.plot(10, 10, 9); },
         VisualEffect::none},
        {"plot on the visual page",
         [](PagedDisplay& d) {
             // Makes visual page 0 the active one too. The effect of this step is dropped; the row
             // checks the one of the call after it.
             d.select_screen(MODE, 0, 0);
             return d.plot(10, 10, 9);
         },
         VisualEffect::pixels},
        {"plot off screen on the visual page",
         [](PagedDisplay& d) {
             d.select_screen(MODE, 0, 0);
             return d.plot(-10, 10, 9);
         },
         VisualEffect::none},
        {"clear the visual page",
         [](PagedDisplay& d) {
             d.select_screen(MODE, 0, 0);
             return d.clear_screen();
         },
         VisualEffect::whole_page},
        {"set the window", [](PagedDisplay& d) { return d.set_window(0, 0, 1, 1); },
         VisualEffect::none},
    };
    for (const Row& row : rows) {
        // Rows change the active and visual pages, so each starts from a new display.
        PagedDisplay display;
        display.select_screen(MODE, 1, 0);
        display.set_window(0, 1, 600, 400);
        EXPECT_EQ(row.act(display), row.expected) << row.name;
    }
}

// No select_screen comes before this, so the display is in text mode and the clear is passed on to
// the host as text_screen.
TEST(TextMode, ClearScreenClearsTheTextScreen) {
    PagedDisplay display;
    EXPECT_EQ(display.clear_screen(), VisualEffect::text_screen);
}

// `graphics_mode_first` false leaves the display in text mode, for the rows about a first mode
// switch or a call made too early.
struct RejectedCase {
    const char* name;
    bool graphics_mode_first;
    void (*act)(PagedDisplay&);
    const char* place;
};

class RejectedValues : public ::testing::TestWithParam<RejectedCase> {};

TEST_P(RejectedValues, RaiseTheFatalFailureWithItsPlace) {
    const RejectedCase& c = GetParam();
    PagedDisplay display;
    if (c.graphics_mode_first) display.select_screen(MODE, 1, 0);
    try {
        c.act(display);
        // Reached only when the call raised nothing; a different exception type would pass the
        // handler below and fail the test too.
        FAIL() << "accepted";
    } catch (const IllegalFunctionCall& failure) {
        EXPECT_EQ(failure.place(), c.place);
    }
}

// Pages run from 0 to 7, so 8 and -1 are the nearest values outside on each side. Equal bounds are
// refused because the scale divides by their difference, which would be 0.
INSTANTIATE_TEST_SUITE_P(
    Values, RejectedValues,
    ::testing::Values(
        RejectedCase{"active_page_beyond_last", true,
                     [](PagedDisplay& d) { d.select_screen(MODE, 8, 0); },
                     "in select_screen: page 8 out of range"},
        RejectedCase{"negative_visual_page", true,
                     [](PagedDisplay& d) { d.select_screen(MODE, 1, -1); },
                     "in select_screen: page -1 out of range"},
        RejectedCase{"first_select_with_bad_page", false,
                     [](PagedDisplay& d) { d.select_screen(MODE, 0, 8); },
                     "in select_screen: page 8 out of range"},
        RejectedCase{"mode_not_provided", false, [](PagedDisplay& d) { d.select_screen(9, 1, 0); },
                     "in select_screen: mode 9 not available"},
        RejectedCase{"copy_from_beyond_last", true, [](PagedDisplay& d) { d.copy_page(8, 0); },
                     "in copy_page: page 8 out of range"},
        RejectedCase{"copy_onto_negative", true, [](PagedDisplay& d) { d.copy_page(1, -1); },
                     "in copy_page: page -1 out of range"},
        RejectedCase{"window_with_equal_x", true,
                     [](PagedDisplay& d) { d.set_window(5, 1, 5, 400); },
                     "in set_window: equal x bounds"},
        RejectedCase{"window_with_equal_y", true,
                     [](PagedDisplay& d) { d.set_window(0, 7, 600, 7); },
                     "in set_window: equal y bounds"},
        RejectedCase{"window_in_text_mode", false,
                     [](PagedDisplay& d) { d.set_window(0, 1, 600, 400); },
                     "in set_window: not in graphics mode"},
        RejectedCase{"plot_in_text_mode", false, [](PagedDisplay& d) { d.plot(1, 1, 9); },
                     "in plot: not in graphics mode"}),
    CaseName{});

// Active page 2 is valid and visual page 9 is not. Both must be checked before either is stored,
// or the display would be left drawing on page 2 after the failure.
TEST(RejectedValuesLeaveTheDisplay, AFailedSelectChangesNoPage) {
    PagedDisplay display;
    display.select_screen(MODE, 1, 0);
    EXPECT_THROW(display.select_screen(MODE, 2, 9), IllegalFunctionCall);
    EXPECT_EQ(display.active_page(), 1);
    EXPECT_EQ(display.visual_page(), 0);
}

}  // namespace
