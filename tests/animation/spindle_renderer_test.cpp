/*
 * Checks how the spindles are drawn: how many cross-sections each axis gets, which page each one
 * lands on and where its dots lie. The first suite draws one axis at a time through measure_axis.
 * The second runs the start-up script's whole drawing once, splits its plot events into
 * cross-sections and lets all its tests read that shared result, so none of them may change it.
 * Cross-sections are numbered from 1 in expected_page but indexed from 0 in the stored list.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include "tests/case_name.h"
#include "tests/run_fixture.h"

namespace {

struct SpindleCase {
    const char* name;
    float start_x, start_y, end_x, end_y;
    long cross_sections;
};

class CrossSectionsPerSpindle : public ::testing::TestWithParam<SpindleCase> {};

// No key is scheduled, so nothing cuts the spindle short and the totals depend on the axis alone.
TEST_P(CrossSectionsPerSpindle, OnePageStepAndOnePollPerCrossSection) {
    const SpindleCase& c = GetParam();
    ProgramRun run;
    set_up_display(run.host);
    run.animation.state.axis = {c.start_x, c.start_y, c.end_x, c.end_y, 0, 0};

    run.animation.measure_axis();

    EXPECT_EQ(run.host.polls(), c.cross_sections);
    EXPECT_EQ(run.host.plots(), 8 * c.cross_sections);
    // One select_screen of set-up, then one per page step.
    EXPECT_EQ(static_cast<long>(run.host.events_of(EventKind::select_screen).size()),
              1 + c.cross_sections);
}

// The first three axes are 600 units long and get 570 cross-sections; the fourth is 800 long and
// gets 762. Together that is 3 * 570 + 762 = 2472, the total the whole drawing must reach.
INSTANTIATE_TEST_SUITE_P(Axes, CrossSectionsPerSpindle,
                         ::testing::Values(SpindleCase{"axis1", -300, 200, 300, 200, 570},
                                           SpindleCase{"axis2", 900, 200, 300, 200, 570},
                                           SpindleCase{"axis3", 300, 200, 300, 800, 570},
                                           SpindleCase{"axis4", 300, 200, 300, -600, 762}),
                         CaseName{});

// The whole drawing of the start-up script, stopped at playback's first poll.
class WholeDrawing : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        run_ = new ProgramRun;
        // The limit has to be set before the run: no key arrives, so playback would otherwise go
        // round its pages without end.
        run_->host.stop_after_polls(DRAWING_POLLS);
        outcome_ = run_->run_program();
        sections_ = new std::vector<std::vector<Event>>(cross_sections(run_->host));
    }
    static void TearDownTestSuite() {
        delete sections_;
        delete run_;
    }
    static const MemoryHost& host() { return run_->host; }
    static const std::vector<std::vector<Event>>& sections() { return *sections_; }

    // The page that cross-section g (from 1) is drawn on.
    static int expected_page(std::size_t g) {
        // The first two are special because the page cursor starts at 0: set-up leaves page 1
        // active, and the first page step then selects page 0.
        if (g == 1) return 1;
        if (g == 2) return 0;
        // From the third on, pages 1 to 6 take turns: 3 gives 1, 8 gives 6 and 9 gives 1 again.
        // The returns above also keep the unsigned g - 3 from wrapping round.
        return static_cast<int>((g - 3) % 6) + 1;
    }

    static ProgramRun* run_;
    static RunOutcome outcome_;
    static std::vector<std::vector<Event>>* sections_;
};
// Static members need these definitions outside the class. They stay empty until SetUpTestSuite
// fills them before the suite's first test.
ProgramRun* WholeDrawing::run_ = nullptr;
RunOutcome WholeDrawing::outcome_;
std::vector<std::vector<Event>>* WholeDrawing::sections_ = nullptr;

TEST_F(WholeDrawing, MakesTwoThousandFourHundredSeventyTwoPageSteps) {
    // The poll limit stopped the run, not the program itself, so it does not count as terminated.
    EXPECT_FALSE(outcome_.terminated);
    EXPECT_EQ(sections().size(), 2472u);
    EXPECT_EQ(host().plots(), 8 * 2472);
    EXPECT_EQ(host().events_of(EventKind::select_screen).size(), 1u + 2472u);
}

TEST_F(WholeDrawing, FirstPageStepFlipsOntoPageZeroAndTheSecondWipesIt) {
    const auto selects = host().events_of(EventKind::select_screen);
    const auto copies = host().events_of(EventKind::copy_page);
    ASSERT_GE(copies.size(), 3u);
    // page_cursor is still 0 at the first page step.
    EXPECT_EQ(std::make_pair(selects[1].a, selects[1].b), std::make_pair(0L, 0L));
    // For a copy, a is the source and b the destination. The first step copies page 0 onto itself;
    // the second copies page 1 over it, replacing the cross-section just drawn there.
    EXPECT_EQ(std::make_pair(copies[0].a, copies[0].b), std::make_pair(0L, 0L));
    EXPECT_EQ(std::make_pair(selects[2].a, selects[2].b), std::make_pair(1L, 0L));
    EXPECT_EQ(std::make_pair(copies[1].a, copies[1].b), std::make_pair(1L, 0L));
    EXPECT_EQ(std::make_pair(selects[3].a, selects[3].b), std::make_pair(2L, 0L));
}

TEST_F(WholeDrawing, EachCrossSectionGoesToItsPage) {
    for (std::size_t g = 1; g <= sections().size(); ++g) {
        for (const Event& plot : sections()[g - 1]) {
            ASSERT_EQ(plot.a, expected_page(g)) << "cross-section " << g;
        }
    }
}

TEST_F(WholeDrawing, EachPageHoldsEverySixthCrossSection) {
    const WorldWindow& window = *host().display().window();
    // Indexed by page number, so seven sets are needed. Set 0 collects the second cross-section
    // but is not compared, since page 0 is overwritten by every later page step.
    std::set<std::pair<int, int>> expected[7];
    for (std::size_t g = 1; g <= sections().size(); ++g) {
        for (const Event& plot : sections()[g - 1]) {
            // Points outside the window map to no pixel and are left out. Dots that fall on the
            // same pixel merge in the set.
            if (const auto pixel = window.map(plot.x, plot.y)) {
                expected[expected_page(g)].insert({pixel->column, pixel->row});
            }
        }
    }
    for (int page = 1; page <= 6; ++page) {
        std::set<std::pair<int, int>> lit;
        const Page& pixels = host().display().page(page);
        for (int row = 0; row < SCREEN_HEIGHT; ++row) {
            for (int column = 0; column < SCREEN_WIDTH; ++column) {
                const auto colour = pixels[static_cast<std::size_t>(row * SCREEN_WIDTH + column)];
                if (colour != 0) {
                    EXPECT_EQ(colour, 9);
                    lit.insert({column, row});
                }
            }
        }
        // Guards against a match between two empty sets. The comparison below then fails for a
        // missing pixel as well as for a stray one.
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
        for (const Event& plot : section) points.insert({plot.x, plot.y});
        // Eight plots with one repeated point leave seven, so no other two dots of a cross-section
        // may coincide, even by exact float comparison.
        EXPECT_EQ(points.size(), 7u);
    }
}

TEST_F(WholeDrawing, NoDotLiesThreeQuartersOfTheMaximumWidthFromItsAxis) {
    float widest = 0;
    for (const auto& section : sections()) {
        // Measured from the cross-section's own axis point: the axes are not
        // exactly straight up and down, since PI_APPROX is below pi.
        const Event& on_axis = section[0];
        for (const Event& plot : section) {
            widest = std::max(widest, std::hypot(plot.x - on_axis.x, plot.y - on_axis.y));
        }
    }
    // The upper bound is the rule; the lower one shows that the drawing really comes close to it.
    EXPECT_LT(widest, 150.0f);
    EXPECT_GT(widest, 149.9f);
}

TEST_F(WholeDrawing, TheFirstCrossSectionsOfTheIncomingAxesLeaveNothingVisible) {
    // Axis 1 starts 300 units beyond the left edge: the first dots are off screen.
    for (std::size_t g = 0; g < 50; ++g) {
        // For a plot event, b is 1 when the dot fell on the screen and 0 when it did not.
        for (const Event& plot : sections()[g]) EXPECT_EQ(plot.b, 0) << "cross-section " << g + 1;
    }
    // Axis 3 starts at the centre: its first cross-section is on screen.
    EXPECT_EQ(sections()[2 * 570][0].b, 1);
}

TEST_F(WholeDrawing, CrossSectionsCrowdTowardTheEndsOfTheAxis) {
    // Axis 1 runs along +x, so the axis point's x is start + axial position.
    const auto position = [&](std::size_t g) { return sections()[g][0].x + 300.0f; };
    // The first cross-section lies one unit along the axis, not on its starting point.
    EXPECT_FLOAT_EQ(position(0), 1.0f);
    const float first_step = position(1) - position(0);
    // With 570 cross-sections, indexes 285 and 286 lie at the middle of the axis, where the
    // spacing is about ten times that at the start.
    const float middle_step = position(286) - position(285);
    // Near x = -299 neighbouring floats are about 0.00003 apart, so the tolerance far exceeds the
    // rounding in the difference.
    EXPECT_NEAR(first_step, 0.21, 0.005);
    EXPECT_NEAR(middle_step, 2.2, 0.01);
}

}  // namespace
