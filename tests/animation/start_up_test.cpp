#include <gtest/gtest.h>

#include <algorithm>

#include "tests/case_name.h"
#include "tests/run_fixture.h"

namespace {

TEST(StartUp, PreparesTheDisplayInOrderAndReadsNoKey) {
    ProgramRun run;
    run.host.stop_after_polls(0);
    run.run_program();

    const auto& events = run.host.events();
    const auto first_plot = std::find_if(events.begin(), events.end(),
                                         [](const Event& e) { return e.kind == EventKind::plot; });
    std::vector<std::pair<EventKind, long>> set_up;
    for (auto e = events.begin(); e != first_plot; ++e) set_up.emplace_back(e->kind, e->a);
    const std::vector<std::pair<EventKind, long>> expected = {
        {EventKind::clear_screen, -1},      // the text screen
        {EventKind::select_screen, 1},      // drawing on page 1 ...
        {EventKind::whole_page_change, 0},  // ... while blank page 0 is shown
        {EventKind::clear_screen, 1},      {EventKind::clear_screen, 1},
    };
    EXPECT_EQ(set_up, expected);
    EXPECT_EQ(run.host.text_screen_clears(), 1);
    ASSERT_TRUE(run.host.display().window());
    const WorldWindow& window = *run.host.display().window();
    EXPECT_EQ(window.x_min, 0.0);
    EXPECT_EQ(window.y_min, 1.0);
    EXPECT_EQ(window.x_max, 600.0);
    EXPECT_EQ(window.y_max, 400.0);
    EXPECT_EQ(run.animation.state.delay_units, 23.0f);
    // The first page step found page_cursor at 0 and left it at 1.
    EXPECT_EQ(run.animation.state.page_cursor, 1.0f);
}

struct EnterCase {
    const char* name;
    std::vector<std::pair<int, KeyString>> arrivals;
    long enter_poll;  // the poll that takes the Enter
    float axis_start_x, axis_end_y;
};

class EnterDuringDrawing : public ::testing::TestWithParam<EnterCase> {};

// Enter ends the drawing after the page step of the cross-section in hand:
// no further dot, and playback starts at page 1 with the delay untouched.
TEST_P(EnterDuringDrawing, HandsOverToPlaybackAtOnce) {
    const EnterCase& c = GetParam();
    ProgramRun run;
    for (const auto& [poll, key] : c.arrivals) run.host.key_arrives(poll, key);
    run.host.key_arrives(static_cast<int>(c.enter_poll) + 1, esc());

    const RunOutcome outcome = run.run_program();

    EXPECT_TRUE(outcome.terminated);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(run.host.plots(), 8 * c.enter_poll);
    EXPECT_EQ(run.animation.state.axis.start_x, c.axis_start_x);
    EXPECT_EQ(run.animation.state.axis.end_y, c.axis_end_y);
    EXPECT_EQ(run.animation.state.delay_units, 23.0f);

    // After the Enter poll: playback's first copy shows page 1, then its poll
    // takes the Esc, which ends the program before any count-down.
    const auto& events = run.host.events();
    const auto enter_taken = std::find_if(events.begin(), events.end(), [](const Event& e) {
        return e.kind == EventKind::poll && e.key == enter();
    });
    ASSERT_NE(enter_taken, events.end());
    std::vector<EventKind> after;
    for (auto e = enter_taken + 1; e != events.end(); ++e) after.push_back(e->kind);
    const std::vector<EventKind> expected = {EventKind::copy_page, EventKind::whole_page_change,
                                             EventKind::poll, EventKind::terminate};
    EXPECT_EQ(after, expected);
    EXPECT_EQ((enter_taken + 1)->a, 1);
    EXPECT_EQ(run.host.polls(), c.enter_poll + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Moments, EnterDuringDrawing,
    ::testing::Values(
        // Set-up reads no key: a waiting Enter is taken by the first poll.
        EnterCase{"waiting_before_the_drawing", {{1, enter()}}, 1, -300, 200},
        EnterCase{"mid_first_spindle", {{200, enter()}}, 200, -300, 200},
        EnterCase{"first_poll_of_the_second_spindle", {{571, enter()}}, 571, 900, 200},
        EnterCase{"third_spindle", {{1300, enter()}}, 1300, 300, 800},
        EnterCase{"last_cross_section", {{2472, enter()}}, 2472, 300, -600},
        // Taken one key per cross-section, so Enter waits its turn; arrows
        // taken by the drawing do not change the speed.
        EnterCase{"behind_other_keys",
                  {{1, KeyString::ordinary('a')},
                   {1, left_arrow()},
                   {1, left_arrow()},
                   {1, right_arrow()},
                   {1, enter()}},
                  5,
                  -300,
                  200}),
    CaseName{});

TEST(EnterDuringDrawing, AnEnterThatFindsTheBufferFullIsLost) {
    ProgramRun run;
    for (int i = 0; i < 15; ++i) run.host.key_arrives(1, KeyString::ordinary('x'));
    run.host.key_arrives(1, enter());
    run.host.stop_after_polls(100);

    const RunOutcome outcome = run.run_program();

    EXPECT_FALSE(outcome.terminated);
    EXPECT_EQ(run.host.dropped_keys(), 1);
    // Still drawing: the 101st cross-section was drawn before its poll stopped the run.
    EXPECT_EQ(run.host.plots(), 8 * 101);
    EXPECT_TRUE(run.host.idle_runs().empty());
}

TEST(StartUp, DrawingThatRunsToTheEndEntersPlaybackWithTheInitialDelay) {
    ProgramRun run;
    run.host.key_arrives(DRAWING_POLLS + 1, esc());

    const RunOutcome outcome = run.run_program();

    EXPECT_TRUE(outcome.terminated);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(run.animation.state.delay_units, 23.0f);
    const auto copies = run.host.events_of(EventKind::copy_page);
    ASSERT_EQ(copies.size(), 2473u);
    // Whichever page the drawing used last, playback shows page 1 first.
    EXPECT_EQ(copies.back().a, 1);
    EXPECT_EQ(copies.back().b, 0);
}

}  // namespace
