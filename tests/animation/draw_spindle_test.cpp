/*
 * Checks the drawing of spindles from the log of a recorded run: how many cross-sections an axis
 * gets, which page each one goes to, where its dots lie and how they are spaced. The parametrised
 * suite draws a single axis afresh for each case, while WholeDrawing runs the program once, splits
 * its log into cross-sections and lets its tests read that one result. Pages are worked out for
 * cross-sections numbered from 1, but the list starts at 0, so cross-section g is sections()[g -
 * 1].
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include "tests/support/case_name.h"
#include "tests/support/program_run.h"

namespace {

using memory::CopyPage;
using memory::Plot;
using memory::SelectScreen;

struct SpindleCase {
    const char* name;
    float start_x, start_y, end_x, end_y;
    long cross_sections;
};

class CrossSectionsPerSpindle : public ::testing::TestWithParam<SpindleCase> {};

TEST_P(CrossSectionsPerSpindle, OnePageStepAndOnePollPerCrossSection) {
    const SpindleCase& c = GetParam();
    ProgramRun run;
    set_up_display(run.platform());
    // The two zeros are the length and heading, which measure_axis works out from the end points.
    run.animation.state.axis = {c.start_x, c.start_y, c.end_x, c.end_y, 0, 0};

    // This call goes on to draw the axis as well, and with no poll limit set it runs through to
    // the last cross-section.
    run.animation.measure_axis();

    EXPECT_EQ(run.keys().polls(), c.cross_sections);
    EXPECT_EQ(run.memory.plots(), PLOTS_PER_CROSS_SECTION * c.cross_sections);
    // One select_screen of set-up, then one per page step.
    EXPECT_EQ(static_cast<long>(run.log().all<SelectScreen>().size()), 1 + c.cross_sections);
}

// The first three axes are 600 units long, whatever their direction, and share one count; the
// fourth runs from y = 200 down to -600, 800 units, and has its own.
INSTANTIATE_TEST_SUITE_P(
    Axes, CrossSectionsPerSpindle,
    ::testing::Values(SpindleCase{"axis1", -300, 200, 300, 200, CROSS_SECTIONS_600},
                      SpindleCase{"axis2", 900, 200, 300, 200, CROSS_SECTIONS_600},
                      SpindleCase{"axis3", 300, 200, 300, 800, CROSS_SECTIONS_600},
                      SpindleCase{"axis4", 300, 200, 300, -600, CROSS_SECTIONS_800}),
    CaseName{});

// The whole drawing of the start-up script, stopped at playback's first poll.
class WholeDrawing : public ::testing::Test {
  protected:
    // GoogleTest calls this once before the first test of the suite, so the tests share one run
    // and must leave it unchanged. The poll limit has to be set before the program starts.
    static void SetUpTestSuite() {
        run_ = new ProgramRun;
        run_->keys().stop_after_polls(DRAWING_POLLS);
        outcome_ = run_->run_program();
        sections_ = new std::vector<std::vector<Plot>>(cross_sections(run_->log()));
    }
    static void TearDownTestSuite() {
        delete sections_;
        delete run_;
    }
    static const memory::EventLog& log() { return run_->log(); }
    static const PagedDisplay& display() { return run_->display(); }
    static const std::vector<std::vector<Plot>>& sections() { return *sections_; }

    // The page that cross-section g (from 1) is drawn on.
    static int expected_page(std::size_t g) {
        // Cross-section 1 is drawn before any page step, and the first step leads to page 0. From
        // the third on, pages 1 to 6 take turns: g = 3 gives 1, g = 8 gives 6, and g = 9 gives 1
        // again.
        if (g == 1) return 1;
        if (g == 2) return 0;
        return static_cast<int>((g - 3) % 6) + 1;
    }

    static ProgramRun* run_;
    static memory::RunOutcome outcome_;
    static std::vector<std::vector<Plot>>* sections_;
};
ProgramRun* WholeDrawing::run_ = nullptr;
memory::RunOutcome WholeDrawing::outcome_;
std::vector<std::vector<Plot>>* WholeDrawing::sections_ = nullptr;

TEST_F(WholeDrawing, MakesTwoThousandFourHundredSeventyTwoPageSteps) {
    EXPECT_FALSE(outcome_.terminated);
    EXPECT_EQ(sections().size(), 2472u);
    EXPECT_EQ(run_->memory.plots(), PLOTS_PER_CROSS_SECTION * 2472);
    EXPECT_EQ(log().all<SelectScreen>().size(), 1u + 2472u);
    EXPECT_EQ(DRAWING_PAGE_STEPS, 2472);
}

TEST_F(WholeDrawing, FirstPageStepFlipsOntoPageZeroAndTheSecondWipesIt) {
    // The first entry in `selects` belongs to the set-up, so page step n is selects[n] but
    // copies[n - 1]. The first step copies page 0 onto itself and changes nothing; the second
    // copies page 1 over it, and cross-section 2 is lost from page 0.
    const auto selects = log().all<SelectScreen>();
    const auto copies = log().all<CopyPage>();
    ASSERT_GE(copies.size(), 3u);
    // page_cursor is still 0 at the first page step.
    EXPECT_EQ(selects[1], (SelectScreen{.active = 0, .visual = 0}));
    EXPECT_EQ(copies[0], (CopyPage{.source = 0, .destination = 0}));
    EXPECT_EQ(selects[2], (SelectScreen{.active = 1, .visual = 0}));
    EXPECT_EQ(copies[1], (CopyPage{.source = 1, .destination = 0}));
    EXPECT_EQ(selects[3], (SelectScreen{.active = 2, .visual = 0}));
}

TEST_F(WholeDrawing, EachCrossSectionGoesToItsPage) {
    for (std::size_t g = 1; g <= sections().size(); ++g) {
        for (const Plot& plot : sections()[g - 1]) {
            ASSERT_EQ(plot.page, expected_page(g)) << "cross-section " << g;
        }
    }
}

TEST_F(WholeDrawing, EachPageHoldsEverySixthCrossSection) {
    const WorldWindow& window = *display().window();
    // Indexed by page number, hence seven sets. Sets are used because several dots may fall on the
    // same pixel, which can be lit only once.
    std::set<std::pair<int, int>> expected[7];
    for (std::size_t g = 1; g <= sections().size(); ++g) {
        for (const Plot& plot : sections()[g - 1]) {
            // Dots outside the world window map to no pixel and must leave no trace on the page.
            if (const auto pixel = window.map(plot.x, plot.y)) {
                expected[expected_page(g)].insert({pixel->column, pixel->row});
            }
        }
    }
    // Page 0 is left out, since page steps copy other pages over it and it does not keep its own
    // cross-sections.
    for (int page = 1; page <= 6; ++page) {
        std::set<std::pair<int, int>> lit;
        const Page& pixels = display().page(page);
        for (int row = 0; row < SCREEN_HEIGHT; ++row) {
            for (int column = 0; column < SCREEN_WIDTH; ++column) {
                const auto colour = pixels[static_cast<std::size_t>(row * SCREEN_WIDTH + column)];
                if (colour != 0) {
                    EXPECT_EQ(colour, 9);
                    lit.insert({column, row});
                }
            }
        }
        // Without this, a page with nothing drawn would pass if the expected set were empty too.
        EXPECT_FALSE(lit.empty());
        EXPECT_EQ(lit, expected[page]) << "page " << page;
    }
}

TEST_F(WholeDrawing, EveryCrossSectionPlotsTheAxisPointTwiceAndSevenPointsInAll) {
    for (const auto& section : sections()) {
        ASSERT_EQ(section.size(), 8u);
        EXPECT_EQ(section[0].x, section[4].x);
        EXPECT_EQ(section[0].y, section[4].y);
        std::set<std::pair<float, float>> points;
        for (const Plot& plot : section) points.insert({plot.x, plot.y});
        // Eight plots less the repeated axis point leave seven, so this also shows that no other
        // two dots of a cross-section coincide. The coordinates are compared exactly, without a
        // tolerance.
        EXPECT_EQ(points.size(), 7u);
    }
}

TEST_F(WholeDrawing, NoDotLiesThreeQuartersOfTheMaximumWidthFromItsAxis) {
    float widest = 0;
    for (const auto& section : sections()) {
        // Measured from the cross-section's own axis point: the axes are not
        // exactly straight up and down, since PI_APPROX is below pi.
        const Plot& on_axis = section[0];
        for (const Plot& plot : section) {
            widest = std::max(widest, std::hypot(plot.x - on_axis.x, plot.y - on_axis.y));
        }
    }
    // Together the two bounds hold the widest dot just short of 150 units: the upper one fails if
    // a dot reaches the limit, the lower one if the spindle comes out too thin.
    EXPECT_LT(widest, 150.0f);
    EXPECT_GT(widest, 149.9f);
}

// Axes 1 and 2 take CROSS_SECTIONS_600 entries each, so index 2 * CROSS_SECTIONS_600 is the first
// cross-section of axis 3.
TEST_F(WholeDrawing, TheFirstCrossSectionsOfTheIncomingAxesLeaveNothingVisible) {
    // Axis 1 starts 300 units beyond the left edge: the first dots are off screen.
    for (std::size_t g = 0; g < 50; ++g) {
        for (const Plot& plot : sections()[g]) {
            EXPECT_FALSE(plot.drawn) << "cross-section " << g + 1;
        }
    }
    // Axis 3 starts at the centre: its first cross-section is on screen.
    EXPECT_TRUE(sections()[2 * CROSS_SECTIONS_600][0].drawn);
}

TEST_F(WholeDrawing, CrossSectionsCrowdTowardTheEndsOfTheAxis) {
    // Axis 1 runs along +x, so the axis point's x is start + axial position.
    const auto position = [&](std::size_t g) { return sections()[g][0].x + 300.0f; };
    // The first axis point is already one unit along the axis, at x = -299, and not on the start
    // point itself.
    EXPECT_FLOAT_EQ(position(0), 1.0f);
    const float first_step = position(1) - position(0);
    const float middle_step = position(286) - position(285);
    // The gap between neighbours grows about tenfold, from 0.21 units at the start to 2.2 near the
    // middle; evenly spaced cross-sections would fail one of the two checks.
    EXPECT_NEAR(first_step, 0.21, 0.005);
    EXPECT_NEAR(middle_step, 2.2, 0.01);
}

}  // namespace
