// Whole runs under random keys, held against a model of where a run ends:
// the poll that ended it, the page each frame showed and the idle steps of
// each frame must be the model's. Each script is made from its number: a
// failing one is printed with it, and `--gtest_filter` with the shard's name
// runs it again.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/oracle/key_script.h"
#include "tests/oracle/run_model.h"
#include "tests/oracle/script_runner.h"
#include "tests/support/case_name.h"

namespace {

std::string describe(const RunEnd& end) {
    std::string text =
        std::string(name_of(end.why)) + " at poll " + std::to_string(end.ending_poll);
    // The first frames are enough to see where two runs part. Each number is
    // appended after its own space: GCC 12 at -O3 warns falsely (-Wrestrict)
    // on a literal added to a temporary string.
    constexpr std::size_t SHOWN = 40;
    text += ", " + std::to_string(end.pages_shown.size()) + " frames showing";
    for (std::size_t i = 0; i < std::min(SHOWN, end.pages_shown.size()); ++i) {
        text += ' ';
        text += std::to_string(end.pages_shown[i]);
    }
    text += ", idle steps";
    for (std::size_t i = 0; i < std::min(SHOWN, end.idle_steps.size()); ++i) {
        text += ' ';
        text += std::to_string(end.idle_steps[i]);
    }
    return text;
}

struct ScriptRange {
    const char* name;
    std::uint64_t first;
    std::uint64_t count;
};

class ModelRuns : public ::testing::TestWithParam<ScriptRange> {};

TEST_P(ModelRuns, EndWhereTheModelSays) {
    const ScriptRange& range = GetParam();
    for (std::uint64_t number = range.first; number < range.first + range.count; ++number) {
        const KeyScript script = random_key_script(number);
        const RunEnd expected = predict_run(script);
        const RunEnd got = run_script(script);
        ASSERT_TRUE(got == expected)
            << "script number " << number << "\n  " << script.describe()
            << "\n  model: " << describe(expected) << "\n  run:   " << describe(got);
    }
}

// 10,000 scripts in shards that CTest runs side by side.
INSTANTIATE_TEST_SUITE_P(Scripts, ModelRuns,
                         ::testing::Values(ScriptRange{"scripts_0_to_999", 0, 1000},
                                           ScriptRange{"scripts_1000_to_1999", 1000, 1000},
                                           ScriptRange{"scripts_2000_to_2999", 2000, 1000},
                                           ScriptRange{"scripts_3000_to_3999", 3000, 1000},
                                           ScriptRange{"scripts_4000_to_4999", 4000, 1000},
                                           ScriptRange{"scripts_5000_to_5999", 5000, 1000},
                                           ScriptRange{"scripts_6000_to_6999", 6000, 1000},
                                           ScriptRange{"scripts_7000_to_7999", 7000, 1000},
                                           ScriptRange{"scripts_8000_to_8999", 8000, 1000},
                                           ScriptRange{"scripts_9000_to_9999", 9000, 1000}),
                         CaseName{});

// The model itself, on runs worked out by hand. Playback's frame k polls at
// 2k and 2k + 1 when Enter ended the drawing at poll 1.
struct HandCase {
    const char* name;
    KeyScript script;
    RunEnd expected;
};

class ModelByHand : public ::testing::TestWithParam<HandCase> {};

TEST_P(ModelByHand, PredictsTheRunWorkedOutByHand) {
    const RunEnd got = predict_run(GetParam().script);
    EXPECT_TRUE(got == GetParam().expected) << describe(got);
}

const KeyString ENTER = KeyString::ordinary(13);
const KeyString ESC = KeyString::ordinary(27);
const KeyString LEFT = KeyString::extended(75);
const KeyString RIGHT = KeyString::extended(77);
using Why = RunEnd::Why;

INSTANTIATE_TEST_SUITE_P(
    Runs, ModelByHand,
    ::testing::Values(
        // Enter waiting at the start ends the drawing at its first poll; the
        // first frame shows page 1 and its first poll takes the Esc.
        HandCase{"enter_then_esc", {{{1, ENTER}, {1, ESC}}, {}, 100}, {Why::esc, 2, {1}, {}}},
        // Esc at a frame's second poll, and Enter at its first, do nothing.
        HandCase{"keys_at_the_other_poll_do_nothing",
                 {{{1, ENTER}, {3, ESC}, {4, ENTER}, {7, ENTER}}, {}, 100},
                 {Why::enter, 7, {1, 2, 3}, {23, 23, 23}}},
        HandCase{
            "right_arrows_to_the_floor",
            {{{1, ENTER}, {2, RIGHT}, {4, RIGHT}, {6, RIGHT}, {8, RIGHT}, {10, RIGHT}}, {}, 11},
            {Why::stopped, 11, {1, 2, 3, 4, 5, 6}, {12, 6, 3, 2, 1}}},
        HandCase{"left_arrow_doubles_this_frame",
                 {{{1, ENTER}, {2, LEFT}}, {}, 4},
                 {Why::stopped, 4, {1, 2}, {46, 46}}},
        // Sixteen keys at once: the sixteenth, an Enter, is lost.
        HandCase{"a_full_buffer_loses_the_enter",
                 {std::vector<KeyScript::Arrival>(15, {1, KeyString::ordinary('x')}), {}, 20},
                 {Why::stopped, 20, {}, {}}},
        HandCase{"input_ends_in_the_drawing", {{}, 7, 100}, {Why::end_of_input, 7, {}, {}}},
        HandCase{"the_whole_drawing_then_enter",
                 {{{2474, ENTER}}, {}, 10000},
                 {Why::enter, 2474, {1}, {23}}}),
    CaseName{});

// The scripts reach every way a run can end, and every kind of poll takes
// the keys that end it: a model that never saw these would prove nothing.
TEST(ModelRunsCoverage, TheScriptsReachEveryEnding) {
    int endings[4] = {};
    int cut_short = 0, whole_drawing = 0;
    for (std::uint64_t number = 0; number < 2000; ++number) {
        const RunEnd end = predict_run(random_key_script(number));
        ++endings[static_cast<int>(end.why)];
        if (!end.pages_shown.empty() && end.ending_poll > 2472) ++whole_drawing;
        if (!end.pages_shown.empty() && end.ending_poll < 100) ++cut_short;
    }
    for (int why = 0; why < 4; ++why) {
        EXPECT_GT(endings[why], 50) << name_of(static_cast<RunEnd::Why>(why));
    }
    EXPECT_GT(cut_short, 100);
    EXPECT_GT(whole_drawing, 50);
}

}  // namespace
