// What the in-memory host's event log says of each plot, held against what
// the display did with it.
#include "platform/memory/memory_run.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>

#include "platform/core/illegal_function_call.h"
#include "tests/support/case_name.h"

namespace {

using memory::MemoryRun;
using memory::Plot;

// NaN compares false with every number, so a check written as x < low || x > high would let it
// through; the not_a_number case expects no pixel.
constexpr float NOT_A_NUMBER = std::numeric_limits<float>::quiet_NaN();

struct PlotCase {
    const char* name;
    bool world_window;  // (-100, -100) to (100, 100); without it, pixel coordinates
    int active_page;    // page 0 is shown
    float x;
    float y;
    bool drawn;
};

// GoogleTest finds this by the argument's namespace and prints the name in place of the struct's
// raw bytes.
void PrintTo(const PlotCase& c, std::ostream* out) {
    *out << c.name;
}

class LoggedPlot : public testing::TestWithParam<PlotCase> {};

// Holds two accounts of one plot against each other: the log's drawn flag, and whether the active
// page differs from a copy taken just before.
TEST_P(LoggedPlot, IsDrawnExactlyWhenTheDisplaySetsAPixel) {
    const PlotCase& c = GetParam();
    MemoryRun run;
    run.platform().select_screen(Platform::GRAPHICS_MODE, c.active_page, 0);
    if (c.world_window) run.platform().set_window(-100, -100, 100, 100);
    // Copied after the screen and window are set, so that only the plot can make a difference. It
    // is the active page, not the shown one, or plots on hidden pages would go unseen.
    const Page before = run.display().page(c.active_page);

    // The comparison relies on colour 15 differing from what the pixel held: setting a pixel to
    // its own colour would leave the page equal to the copy.
    run.platform().plot(c.x, c.y, 15);

    const auto plots = run.log().all<Plot>();
    ASSERT_EQ(plots.size(), 1u);
    EXPECT_EQ(plots[0].page, c.active_page);
    EXPECT_EQ(plots[0].drawn, c.drawn);
    EXPECT_EQ(run.display().page(c.active_page) != before, c.drawn) << "the display disagrees";
}

// The screen is 320 by 200 pixels from 0, so (319, 199) is the last one drawn, and 320, 200 and -1
// are each one step outside.
INSTANTIATE_TEST_SUITE_P(PixelCoordinates, LoggedPlot,
                         testing::Values(PlotCase{"inside", false, 0, 10, 20, true},
                                         PlotCase{"top_left_pixel", false, 0, 0, 0, true},
                                         PlotCase{"bottom_right_pixel", false, 0, 319, 199, true},
                                         PlotCase{"on_a_hidden_page", false, 4, 10, 20, true},
                                         PlotCase{"past_the_right_edge", false, 0, 320, 0, false},
                                         PlotCase{"below_the_bottom", false, 0, 0, 200, false},
                                         PlotCase{"left_of_the_left_edge", false, 0, -1, 0, false},
                                         PlotCase{"above_the_top", false, 0, 0, -1, false}),
                         CaseName{});

// With 200 units over the 319 steps between the first and last column, a unit is 1.595 pixels:
// -100.3 lands at -0.48 and rounds to column 0, while 100.4 lands at 319.64 and rounds to 320, off
// the screen.
INSTANTIATE_TEST_SUITE_P(WorldWindow, LoggedPlot,
                         testing::Values(PlotCase{"centre", true, 0, 0, 0, true},
                                         PlotCase{"corner", true, 0, 100, -100, true},
                                         PlotCase{"on_a_hidden_page", true, 3, 0, 0, true},
                                         PlotCase{"just_outside_rounds_onto_the_edge", true, 0,
                                                  -100.3f, 0, true},
                                         PlotCase{"past_the_right_edge", true, 0, 100.4f, 0, false},
                                         PlotCase{"below_the_bottom", true, 0, 0, -100.6f, false},
                                         PlotCase{"far_off", true, 0, 1e6f, 1e6f, false},
                                         PlotCase{"not_a_number", true, 0, NOT_A_NUMBER, 0, false}),
                         CaseName{});

// Before graphics mode the display refuses the plot: it is logged, as every
// call is, and nothing was drawn.
TEST(LoggedPlotInTextMode, IsRefusedAndNotDrawn) {
    MemoryRun run;
    EXPECT_THROW(run.platform().plot(10, 20, 15), IllegalFunctionCall);
    const auto plots = run.log().all<Plot>();
    // One entry although the call threw: the plot has to be in the log by the time the exception
    // leaves.
    ASSERT_EQ(plots.size(), 1u);
    EXPECT_FALSE(plots[0].drawn);
}

}  // namespace
