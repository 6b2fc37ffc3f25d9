// Which window a hack draws into: --window-id's value, else the daemon's
// XSCREENSAVER_WINDOW, else the root window, each id as a daemon writes it.
#include "platform/screensaver/hack_window.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/support/case_name.h"

namespace {

using screensaver::hack_window;
using screensaver::HackWindow;
using screensaver::window_id_of;

struct IdCase {
    const char* name;
    const char* text;
    // Empty when the text is refused. Comparing the optionals as a whole checks the value and the
    // refusal in one go.
    std::optional<std::uint32_t> id;
};

class WindowIds : public ::testing::TestWithParam<IdCase> {};

TEST_P(WindowIds, AreHexadecimalAfter0xElseDecimal) {
    EXPECT_EQ(window_id_of(GetParam().text), GetParam().id);
}

// The text has to be an id from end to end: "600a08" is not read as the decimal 600 up to its
// letter. "0x100000001" would turn into the valid id 1 if it were cut to 32 bits. 0 is refused as
// text, while hack_window gives that id to the root window itself.
INSTANTIATE_TEST_SUITE_P(
    Texts, WindowIds,
    ::testing::Values(
        IdCase{"hexadecimal", "0x600008", 0x600008},
        IdCase{"capital_x_and_digits", "0X2A0000F", 0x2A0000F},
        IdCase{"decimal", "6291464", 6291464}, IdCase{"the_largest_id", "0x1fffffff", 0x1FFFFFFF},
        // Beyond the protocol's 29 bits: no window has it.
        IdCase{"past_29_bits", "0x20000000", std::nullopt},
        IdCase{"past_32_bits", "0x100000001", std::nullopt}, IdCase{"none", "0", std::nullopt},
        IdCase{"none_in_hexadecimal", "0x0", std::nullopt}, IdCase{"empty", "", std::nullopt},
        IdCase{"only_the_prefix", "0x", std::nullopt},
        IdCase{"hexadecimal_without_its_prefix", "600a08", std::nullopt},
        IdCase{"negative", "-5", std::nullopt}, IdCase{"a_plus", "+5", std::nullopt},
        IdCase{"a_space_before", " 0x5", std::nullopt},
        IdCase{"a_newline_after", "0x5\n", std::nullopt},
        IdCase{"two_prefixes", "0x0x5", std::nullopt}),
    CaseName{});

struct ChoiceCase {
    const char* name;
    std::optional<std::string> window_id;
    // A null pointer stands for a variable that is not set, as getenv returns it.
    const char* daemon_window;
    std::uint32_t id;
    // Gives the id in hexadecimal however it was typed: 77 is described as 0x4d, and 6291464 as
    // 0x600008.
    std::string described;
};

class WindowChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(WindowChoice, TakesTheOptionFirstThenTheDaemonsWindowThenTheRoot) {
    const ChoiceCase& c = GetParam();
    const auto chosen = hack_window(c.window_id, c.daemon_window);
    // The refusal is taken out only when the assertion fails, when the variant holds the string.
    ASSERT_TRUE(std::holds_alternative<HackWindow>(chosen)) << std::get<std::string>(chosen);
    EXPECT_EQ(std::get<HackWindow>(chosen).id, c.id);
    EXPECT_EQ(std::get<HackWindow>(chosen).described, c.described);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, WindowChoice,
    ::testing::Values(ChoiceCase{"the_root_window", std::nullopt, nullptr, 0, "the root window"},
                      ChoiceCase{"the_daemons_window", std::nullopt, "0x600008", 0x600008,
                                 "the screensaver's window 0x600008"},
                      ChoiceCase{"the_daemons_window_in_decimal", std::nullopt, "6291464", 0x600008,
                                 "the screensaver's window 0x600008"},
                      // An empty variable is one not set.
                      ChoiceCase{"an_empty_variable", std::nullopt, "", 0, "the root window"},
                      // The settings dialog's preview sets both: the option names its own.
                      ChoiceCase{"the_option_before_the_variable", "0x400e22", "0x600008", 0x400E22,
                                 "the window 0x400e22"},
                      // The variable is not looked at with the option given.
                      ChoiceCase{"the_option_with_a_bad_variable", "77", "junk", 77,
                                 "the window 0x4d"}),
    CaseName{});

// A value that cannot be read ends the choice: neither case falls through to the root window, as
// an empty variable does. The message repeats the text as it was given and says whether the option
// or the variable held it.
TEST(WindowChoiceRefusal, NamesTheValueThatIsNoWindow) {
    EXPECT_EQ(std::get<std::string>(hack_window("0xzz", nullptr)),
              "--window-id 0xzz is not a window id");
    EXPECT_EQ(std::get<std::string>(hack_window(std::nullopt, "root")),
              "XSCREENSAVER_WINDOW=root is not a window id");
}

}  // namespace
