#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/memory/page_digest.h"
#include "tests/support/case_name.h"
#include "tests/support/program_run.h"

namespace {

using namespace memory;

// What one event of the set-up is: which kind, and the page it concerns (the
// text screen counts as -1; a page shown counts as 0 when it is blank).
struct SetUpStep {
    std::size_t kind;
    long page;
    friend bool operator==(const SetUpStep&, const SetUpStep&) = default;
};

template <class Kind>
std::size_t kind() {
    return Event(Kind{}).index();
}

SetUpStep set_up_step(const Event& e) {
    if (const auto* clear = std::get_if<ClearScreen>(&e))
        return {e.index(), clear->page.value_or(-1)};
    if (const auto* select = std::get_if<SelectScreen>(&e)) return {e.index(), select->active};
    if (const auto* shown = std::get_if<PageShown>(&e)) {
        return {e.index(), shown->digest == page_digest(Page{}) ? 0 : -2};
    }
    return {e.index(), -3};
}

TEST(StartUp, PreparesTheDisplayInOrderAndReadsNoKey) {
    ProgramRun run;
    run.keys().stop_after_polls(0);
    run.run_program();

    const auto& events = run.log().events();
    const auto first_plot = std::find_if(events.begin(), events.end(), is<Plot>);
    std::vector<SetUpStep> set_up;
    for (auto e = events.begin(); e != first_plot; ++e) set_up.push_back(set_up_step(*e));
    const std::vector<SetUpStep> expected = {
        {kind<ClearScreen>(), -1},  // the text screen
        {kind<SelectScreen>(), 1},  // drawing on page 1 ...
        {kind<PageShown>(), 0},     // ... while blank page 0 is shown
        {kind<ClearScreen>(), 1},  {kind<ClearScreen>(), 1},
    };
    EXPECT_EQ(set_up, expected);
    EXPECT_EQ(run.memory.text_screen().clears(), 1);
    ASSERT_TRUE(run.display().window());
    const WorldWindow& window = *run.display().window();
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
    std::vector<std::pair<long, KeyString>> arrivals;
    long enter_poll;  // the poll that takes the Enter
    float axis_start_x, axis_end_y;
};

class EnterDuringDrawing : public ::testing::TestWithParam<EnterCase> {};

// Enter ends the drawing after the page step of the cross-section in hand:
// no further dot, and playback starts at page 1 with the delay untouched.
TEST_P(EnterDuringDrawing, HandsOverToPlaybackAtOnce) {
    const EnterCase& c = GetParam();
    ProgramRun run;
    for (const auto& [poll, key] : c.arrivals) run.keys().key_arrives(poll, key);
    run.keys().key_arrives(c.enter_poll + 1, esc());

    const RunOutcome outcome = run.run_program();

    EXPECT_TRUE(outcome.terminated);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(run.memory.plots(), PLOTS_PER_CROSS_SECTION * c.enter_poll);
    EXPECT_EQ(run.animation.state.axis.start_x, c.axis_start_x);
    EXPECT_EQ(run.animation.state.axis.end_y, c.axis_end_y);
    EXPECT_EQ(run.animation.state.delay_units, 23.0f);

    // After the Enter poll: playback's first copy shows page 1, then its poll
    // takes the Esc, which ends the program before any count-down.
    const auto& events = run.log().events();
    const auto enter_taken = std::find_if(events.begin(), events.end(), [](const Event& e) {
        const auto* poll = std::get_if<Poll>(&e);
        return poll != nullptr && poll->key == enter();
    });
    ASSERT_NE(enter_taken, events.end());
    std::vector<std::size_t> after;
    for (auto e = enter_taken + 1; e != events.end(); ++e) after.push_back(e->index());
    const std::vector<std::size_t> expected = {kind<CopyPage>(), kind<PageShown>(), kind<Poll>(),
                                               kind<Terminate>()};
    EXPECT_EQ(after, expected);
    EXPECT_EQ(std::get<CopyPage>(*(enter_taken + 1)), (CopyPage{.source = 1, .destination = 0}));
    EXPECT_EQ(run.keys().polls(), c.enter_poll + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Moments, EnterDuringDrawing,
    ::testing::Values(
        // Set-up reads no key: a waiting Enter is taken by the first poll.
        EnterCase{"waiting_before_the_drawing", {{1, enter()}}, 1, -300, 200},
        EnterCase{"mid_first_spindle", {{200, enter()}}, 200, -300, 200},
        EnterCase{"first_poll_of_the_second_spindle",
                  {{CROSS_SECTIONS_600 + 1, enter()}},
                  CROSS_SECTIONS_600 + 1,
                  900,
                  200},
        EnterCase{"third_spindle", {{1300, enter()}}, 1300, 300, 800},
        EnterCase{"last_cross_section", {{DRAWING_POLLS, enter()}}, DRAWING_POLLS, 300, -600},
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
    for (int i = 0; i < 15; ++i) run.keys().key_arrives(1, KeyString::ordinary('x'));
    run.keys().key_arrives(1, enter());
    run.keys().stop_after_polls(100);

    const RunOutcome outcome = run.run_program();

    EXPECT_FALSE(outcome.terminated);
    EXPECT_EQ(run.keys().dropped_keys(), 1);
    // Still drawing: the 101st cross-section was drawn before its poll stopped the run.
    EXPECT_EQ(run.memory.plots(), PLOTS_PER_CROSS_SECTION * 101);
    EXPECT_TRUE(run.log().idle_runs().empty());
}

TEST(StartUp, DrawingThatRunsToTheEndEntersPlaybackWithTheInitialDelay) {
    ProgramRun run;
    run.keys().key_arrives(DRAWING_POLLS + 1, esc());

    const RunOutcome outcome = run.run_program();

    EXPECT_TRUE(outcome.terminated);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(run.animation.state.delay_units, 23.0f);
    const auto copies = run.log().all<CopyPage>();
    ASSERT_EQ(copies.size(), static_cast<std::size_t>(DRAWING_PAGE_STEPS + 1));
    // Whichever page the drawing used last, playback shows page 1 first.
    EXPECT_EQ(copies.back(), (CopyPage{.source = 1, .destination = 0}));
}

// On the virtual 60 Hz refresh every page step of the drawing goes out one
// refresh after the one before, so that the whole drawing lasts about as
// many refreshes as it has page steps (41.2 s at 60 Hz); playback's first
// frame follows one refresh after the last of them.
TEST(StartUp, TheDrawingShowsEachPageStepOneRefreshAfterTheLast) {
    ProgramRun run;
    run.keys().key_arrives(DRAWING_POLLS + 1, esc());
    run.run_program();

    std::vector<std::int64_t> refreshes;
    for (const PageShown& shown : run.log().all<PageShown>()) refreshes.push_back(shown.refresh);
    // The blank page of the set-up, each page step but the first (which
    // copies page 0 onto itself, and so changes nothing), playback's first
    // frame.
    ASSERT_EQ(refreshes.size(), static_cast<std::size_t>(DRAWING_PAGE_STEPS + 1));
    for (std::size_t i = 0; i < refreshes.size(); ++i) {
        ASSERT_EQ(refreshes[i], static_cast<std::int64_t>(i)) << "page " << i;
    }
}

}  // namespace

struct StartDelayCase {
    const char* name;
    float start_delay;
    // A key taken by the first frame's first poll, or none.
    std::optional<KeyString> first_key;
    // The count-downs of the first three frames.
    std::vector<std::int64_t> idle_runs;
};

class StartDelay : public ::testing::TestWithParam<StartDelayCase> {};

// A screensaver's speed: playback starts from another delay, which the
// arrows double and halve as they do the start value's.
TEST_P(StartDelay, IsTheFirstFramesCountDownAndTheArrowsWorkFromIt) {
    const StartDelayCase& c = GetParam();
    ProgramRun run(c.start_delay);
    // Enter at the first poll skips the drawing; then the first frame's
    // first poll, and the two after it, of the first three frames.
    run.keys().key_arrives(1, enter());
    if (c.first_key) run.keys().key_arrives(2, *c.first_key);
    run.keys().stop_after_polls(1 + 2 * 3);
    run.run_program();
    EXPECT_EQ(run.log().idle_runs(), c.idle_runs);
}

INSTANTIATE_TEST_SUITE_P(
    Values, StartDelay,
    ::testing::Values(StartDelayCase{"the_program_s_own", 23, std::nullopt, {23, 23, 23}},
                      StartDelayCase{"slower", 46, std::nullopt, {46, 46, 46}},
                      StartDelayCase{"slower_then_left", 46, left_arrow(), {92, 92, 92}},
                      StartDelayCase{"one_step_stays_one_after_right", 1, right_arrow(), {1, 1, 1}},
                      // Not a value the arrows reach from 23: halved, it rounds up.
                      StartDelayCase{"an_odd_value_halved", 5, right_arrow(), {3, 3, 3}}),
    CaseName{});
