/*
 * Runs the animation's playback loop and checks, from the log of events, which pages were shown,
 * how many idle steps each frame counted and which keys had an effect. The fixture gives pages 1
 * to 6 pictures with known digests, so that a page shown can be traced back to its number. Tests
 * schedule keys by poll number, and where no key is meant to end the run they set a poll limit
 * before starting it. The count-down cases bypass the loop and call pace_frame directly.
 */
#include <gtest/gtest.h>

#include <map>

#include "platform/memory/page_digest.h"
#include "tests/support/case_name.h"
#include "tests/support/program_run.h"

namespace {

using namespace memory;

// Playback over pages 1 to 6 that each hold a different picture, so that
// every frame shown can be told apart.
class Playback : public ::testing::Test {
  protected:
    void SetUp() override {
        set_up_display(run.platform());
        for (int page = 1; page <= 6; ++page) {
            run.platform().select_screen(Platform::GRAPHICS_MODE, page, 0);
            // One dot per page, 50 units further right each time: x is 50 on page 1 and 300 on
            // page 6. Pages with equal pixels would share a digest, and the later one would
            // replace the earlier in the map.
            run.platform().plot(static_cast<float>(page * 50), 200, 9);
            page_of_picture[page_digest(run.display().page(page))] = page;
        }
        run.animation.state.delay_units = 23;
        // Playback has to begin at page 1 whatever the cursor holds; if it went on from here, the
        // first frame would show page 4.
        run.animation.state.page_cursor = 4;  // as a drawing might leave it
    }

    // The pages shown by playback's frames, in order.
    std::vector<int> frames_shown() const {
        std::vector<int> pages;
        bool playing = false;
        for (const Event& e : run.log().events()) {
            const auto* copy = std::get_if<CopyPage>(&e);
            // Set-up logs shown pages too, so nothing counts until the first copy onto page 0. The
            // flag then stays set for the rest of the log.
            if (copy != nullptr && copy->destination == 0) playing = true;
            const auto* shown = std::get_if<PageShown>(&e);
            if (playing && shown != nullptr) {
                const auto found = page_of_picture.find(shown->digest);
                // A picture that is none of the six becomes -1, so that it spoils the comparison
                // instead of dropping out of the list.
                pages.push_back(found == page_of_picture.end() ? -1 : found->second);
            }
        }
        return pages;
    }

    // Frame n (from 1) polls twice: at (b), poll 2n - 1, for the arrows and
    // Esc; at (f), poll 2n, for Enter.
    static long poll_b(long frame) { return 2 * frame - 1; }
    // Frame 2 polls at 3 and 4. A limit of poll_f(n) therefore lets n frames finish and stops the
    // run at the first poll of frame n + 1.
    static long poll_f(long frame) { return 2 * frame; }

    // googletest builds a new fixture for each test, so the log, the poll count and the animation
    // state start afresh.
    ProgramRun run;
    std::map<std::uint64_t, int> page_of_picture;
};

TEST_F(Playback, ShowsPagesOneToSixInTurnWithTwentyThreeIdleStepsEach) {
    run.keys().stop_after_polls(2 * 13);
    run.run_playback();
    // The 14th frame's copy comes before its first poll stops the run.
    EXPECT_EQ(frames_shown(), (std::vector<int>{1, 2, 3, 4, 5, 6, 1, 2, 3, 4, 5, 6, 1, 2}));
    // The parentheses make 13 entries of 23; braces would make the two entries 13 and 23. Frame 14
    // adds no entry, as it is stopped before its count-down.
    EXPECT_EQ(run.log().idle_runs(), std::vector<std::int64_t>(13, 23));
}

struct KeyRuleCase {
    const char* name;
    KeyString key;
    bool at_b;  // taken by pace_frame's poll, else by run_playback's
    // True when the key itself terminates the program, false when only the poll limit stops the
    // run.
    bool ends;
    // The value left in delay_units, which may be a fraction although the idle steps are whole.
    float delay_after;
    std::vector<std::int64_t> idle_runs;  // of frames 1 to 3
    std::vector<int> frames;              // frame 4's copy is shown before the run stops
};

// Playback already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class KeyRules : public Playback, public ::testing::WithParamInterface<KeyRuleCase> {};

// The key arrives for frame 2's poll; frames 1 to 3 are played unless it ends.
TEST_P(KeyRules, ActOnlyAtThePollThatRecognisesThem) {
    const KeyRuleCase& c = GetParam();
    // Frame 1 shows the delay before the key and frame 3 whether the effect lasts. A key taken at
    // the poll that ignores it is used up: a left arrow at poll 4 must not act at poll 5.
    run.keys().key_arrives(c.at_b ? poll_b(2) : poll_f(2), c.key);
    run.keys().stop_after_polls(poll_f(3));

    const RunOutcome outcome = run.run_playback();

    EXPECT_EQ(outcome.terminated, c.ends);
    if (c.ends) {
        EXPECT_EQ(outcome.status, 0);
    }
    EXPECT_EQ(run.animation.state.delay_units, c.delay_after);
    EXPECT_EQ(run.log().idle_runs(), c.idle_runs);
    EXPECT_EQ(frames_shown(), c.frames);
}

// Halving at poll 3 turns 23 into 11.5, so frames 2 and 3 each count 12 steps while the delay
// itself stays 11.5. K and M are tried because the extended codes of the left and right arrows end
// in those letters; the ordinary letters must not be mistaken for them.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyRules,
    ::testing::Values(
        KeyRuleCase{"left_at_b_doubles_this_frame",
                    left_arrow(),
                    true,
                    false,
                    46,
                    {23, 46, 46},
                    {1, 2, 3, 4}},
        KeyRuleCase{
            "left_at_f_does_nothing", left_arrow(), false, false, 23, {23, 23, 23}, {1, 2, 3, 4}},
        KeyRuleCase{"right_at_b_halves_this_frame",
                    right_arrow(),
                    true,
                    false,
                    11.5f,
                    {23, 12, 12},
                    {1, 2, 3, 4}},
        KeyRuleCase{
            "right_at_f_does_nothing", right_arrow(), false, false, 23, {23, 23, 23}, {1, 2, 3, 4}},
        // Esc ends before the count-down; no further page is copied.
        KeyRuleCase{"esc_at_b_ends_before_the_count_down", esc(), true, true, 23, {23}, {1, 2}},
        KeyRuleCase{"esc_at_f_does_nothing", esc(), false, false, 23, {23, 23, 23}, {1, 2, 3, 4}},
        KeyRuleCase{
            "enter_at_b_does_nothing", enter(), true, false, 23, {23, 23, 23}, {1, 2, 3, 4}},
        // Enter ends after the count-down and the page advance.
        KeyRuleCase{"enter_at_f_ends_after_the_frame", enter(), false, true, 23, {23, 23}, {1, 2}},
        KeyRuleCase{"letter_k_is_no_arrow",
                    KeyString::ordinary('K'),
                    true,
                    false,
                    23,
                    {23, 23, 23},
                    {1, 2, 3, 4}},
        KeyRuleCase{"letter_m_is_no_arrow",
                    KeyString::ordinary('M'),
                    true,
                    false,
                    23,
                    {23, 23, 23},
                    {1, 2, 3, 4}},
        KeyRuleCase{"up_arrow_changes_nothing",
                    KeyString::extended(keys::SCAN_UP),
                    true,
                    false,
                    23,
                    {23, 23, 23},
                    {1, 2, 3, 4}},
        KeyRuleCase{"down_arrow_changes_nothing",
                    KeyString::extended(keys::SCAN_DOWN),
                    true,
                    false,
                    23,
                    {23, 23, 23},
                    {1, 2, 3, 4}}),
    CaseName{});

// Enter is taken at poll 4, the last of frame 2. By then the cursor has moved from 2 to 3, which
// shows that the advance comes before the key acts. No poll limit is needed, since the key ends
// the run.
TEST_F(Playback, EnterEndsAfterThePageAdvance) {
    run.keys().key_arrives(poll_f(2), enter());
    run.run_playback();
    EXPECT_EQ(run.animation.state.page_cursor, 3.0f);
}

struct LadderCase {
    const char* name;
    std::vector<KeyString> keys;  // one per frame, each taken at (b)
    std::vector<std::int64_t> idle_runs;
    float delay_after;
};

class SpeedLadder : public Playback, public ::testing::WithParamInterface<LadderCase> {};

TEST_P(SpeedLadder, DoublingAndHalvingAreExactAndTheFloorIsOne) {
    const LadderCase& c = GetParam();
    for (std::size_t i = 0; i < c.keys.size(); ++i) {
        // Frames count from 1, so key 0 arrives for poll 1, key 1 for poll 3 and so on.
        run.keys().key_arrives(poll_b(static_cast<long>(i) + 1), c.keys[i]);
    }
    run.keys().stop_after_polls(poll_f(static_cast<long>(c.keys.size())));

    run.run_playback();

    EXPECT_EQ(run.log().idle_runs(), c.idle_runs);
    EXPECT_EQ(run.animation.state.delay_units, c.delay_after);
}

// The count must not be negative: the cast would turn it into a huge size.
std::vector<KeyString> repeat(KeyString key, int times) {
    return std::vector<KeyString>(static_cast<std::size_t>(times), key);
}

std::vector<KeyString> joined(std::vector<KeyString> a, const std::vector<KeyString>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Each idle count is the delay rounded up, but the next halving starts from the unrounded delay:
// 5.75 counts 6 steps, then 2.875 counts 3. Doubling changes only a float's exponent, so 23 * 2^20
// = 24117248 is reached without rounding.
INSTANTIATE_TEST_SUITE_P(
    Ladders, SpeedLadder,
    ::testing::Values(
        // 11.5, 5.75, 2.875, 23/16, then 23/32 raised to 1; 0.5 is raised too.
        LadderCase{
            "right_arrows_down_to_the_floor", repeat(right_arrow(), 7), {12, 6, 3, 2, 1, 1, 1}, 1},
        // Once raised to 1 the factor 23 is lost for good.
        LadderCase{"five_right_then_five_left_gives_32",
                   joined(repeat(right_arrow(), 5), repeat(left_arrow(), 5)),
                   {12, 6, 3, 2, 1, 2, 4, 8, 16, 32},
                   32},
        LadderCase{"left_arrows_from_23", repeat(left_arrow(), 4), {46, 92, 184, 368}, 368},
        // 23 * 2^20 is past 2^24, where a single-precision counter stalls.
        LadderCase{
            "twenty_left_arrows_count_exactly",
            repeat(left_arrow(), 20),
            {46,    92,    184,    368,    736,    1472,    2944,    5888,    11776,    23552,
             47104, 94208, 188416, 376832, 753664, 1507328, 3014656, 6029312, 12058624, 24117248},
            24117248}),
    CaseName{});

struct CountDownCase {
    const char* name;
    float delay;
    std::int64_t steps;
    float delay_after;
};

class CountDown : public Playback, public ::testing::WithParamInterface<CountDownCase> {};

// No key is waiting here, so the delay changes only if it is below 1. A fraction is rounded up for
// counting but stays in delay_units: 23/16 makes 2 steps and remains 23/16.
TEST_P(CountDown, MakesTheCeilingOfTheDelayInSteps) {
    const CountDownCase& c = GetParam();
    run.animation.state.delay_units = c.delay;
    run.animation.pace_frame();
    EXPECT_EQ(run.log().idle_runs(), std::vector<std::int64_t>{c.steps});
    EXPECT_EQ(run.animation.state.delay_units, c.delay_after);
}

// From 2^24 to 2^25 a float holds only even whole numbers, so 16777218 is the first value past
// 2^24 it can represent. Adding 1 to a float counter at 2^24 would leave it unchanged.
INSTANTIATE_TEST_SUITE_P(
    Delays, CountDown,
    ::testing::Values(CountDownCase{"exactly_one_stays_one", 1, 1, 1},
                      CountDownCase{"below_one_is_raised", 0.5f, 1, 1},
                      CountDownCase{"zero_is_raised", 0, 1, 1},
                      CountDownCase{"fraction_rounds_up", 23.0f / 16, 2, 23.0f / 16},
                      CountDownCase{"two_to_the_24", 16777216.0f, 16777216, 16777216.0f},
                      CountDownCase{"just_past_two_to_the_24", 16777218.0f, 16777218, 16777218.0f},
                      CountDownCase{"two_to_the_25", 33554432.0f, 33554432, 33554432.0f}),
    CaseName{});

}  // namespace
