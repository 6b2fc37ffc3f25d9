// --delay: the idle steps a frame playback starts with, a whole number a
// float holds exactly, for any back end; refused otherwise before anything
// runs.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/command_line.h"
#include "tests/support/case_name.h"

namespace {

struct DelayCase {
    const char* name;
    std::string value;
    // No value marks a setting the parser must refuse; the test takes its branch from this field.
    std::optional<float> start_delay;
};

class StartDelayOption : public ::testing::TestWithParam<DelayCase> {};

TEST_P(StartDelayOption, TakesAWholeNumberOfStepsOrRefusesIt) {
    const DelayCase& c = GetParam();
    // The value goes in as an argument of its own here; the last test covers the form joined with
    // an equals sign.
    const CommandLine line = parse_command_line({"--delay", c.value});
    EXPECT_EQ(line.start_delay, c.start_delay);
    if (c.start_delay) {
        EXPECT_EQ(line.action, CommandLine::Action::run);
        EXPECT_EQ(line.back_end, nullptr) << "it asks for no back end";
    } else {
        EXPECT_EQ(line.action, CommandLine::Action::refuse);
        // The refused text is quoted exactly as it was typed, so 11.5 and slow appear in the
        // message unchanged.
        EXPECT_EQ(line.error, "option '--delay': '" + c.value +
                                  "' is not a whole number of steps from 1 to 16777216");
    }
}

// The upper limit is 2 to the power 24. A float has 24 significant bits, so 16777216 is exact but
// 16777217 has no float of its own and would round to a neighbour; it must be refused, not
// rounded.
INSTANTIATE_TEST_SUITE_P(Values, StartDelayOption,
                         ::testing::Values(DelayCase{"the_start_value", "23", 23.0f},
                                           DelayCase{"one_step", "1", 1.0f},
                                           DelayCase{"the_largest", "16777216", 16777216.0f},
                                           DelayCase{"past_the_largest", "16777217", std::nullopt},
                                           DelayCase{"none", "0", std::nullopt},
                                           DelayCase{"negative", "-4", std::nullopt},
                                           DelayCase{"a_fraction", "11.5", std::nullopt},
                                           DelayCase{"a_word", "slow", std::nullopt}),
                         CaseName{});

TEST(StartDelayOption, WithoutItTheProgramsOwnIsKept) {
    EXPECT_EQ(parse_command_line({}).start_delay, std::nullopt);
    EXPECT_EQ(parse_command_line({"--root"}).start_delay, std::nullopt);
    // The joined form, following another option, must still reach the same setting.
    EXPECT_EQ(parse_command_line({"--root", "--delay=46"}).start_delay, 46.0f);
}

}  // namespace
