// The table of back ends as the command line, the choice of screen and the
// manual page take it: over a table of the test's own, with a back end whose
// option takes a value and openers whose answers the test sets, and over the
// program's own.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "app/back_end.h"
#include "app/command_line.h"
#include "app/screen_choice.h"
#include "platform/core/illegal_function_call.h"
#include "platform/core/virtual_clock.h"
#include "tests/support/case_name.h"

namespace {

class OpenedScreen final : public Screen {
  public:
    explicit OpenedScreen(std::string opened) : name(std::move(opened)) {}
    void present_page(const Page&) override {}
    void refresh_pixels(const Page&) override {}
    void handle_events_until(Deadline, KeyboardBuffer*) override {}
    const std::string name;
};

// What each of the test's back ends answers when opened, and which were.
struct Answers {
    std::optional<NoScreen> first, second, record;
    std::vector<std::string> tried;
    std::string value;
};
Answers answers;

ScreenOpening answer(const std::string& name, const std::optional<NoScreen>& none,
                     const ScreenRequest& request) {
    answers.tried.push_back(name);
    answers.value = request.value;
    if (none) return *none;
    return std::make_unique<OpenedScreen>(name);
}

constexpr BackEnd TEST_BACK_ENDS[] = {
    {.name = "the window",
     .option = "window",
     .value_name = {},
     .help = "the first",
     .tried_without_an_option = true,
     .where = "in the first",
     .keys = KeysFrom::the_screen_else_standard_input,
     .on_a_virtual_refresh = false,
     .open = [](const ScreenRequest& r, Clock&) { return answer("window", answers.first, r); }},
    {.name = "the second",
     .option = "second",
     .value_name = {},
     .help = "the second, on\ntwo lines",
     .tried_without_an_option = true,
     .where = "in the second",
     .keys = KeysFrom::the_screen_else_standard_input,
     .on_a_virtual_refresh = false,
     .open = [](const ScreenRequest& r, Clock&) { return answer("second", answers.second, r); }},
    {.name = "the recording",
     .option = "record",
     .value_name = "FILE",
     .help = "into FILE",
     .tried_without_an_option = false,
     .where = {},
     .keys = KeysFrom::the_screen_else_standard_input,
     .on_a_virtual_refresh = true,
     .open = [](const ScreenRequest& r, Clock&) { return answer("record", answers.record, r); }},
};

struct ValueCase {
    const char* name;
    std::vector<std::string> arguments;
    // The option asked for and its value, or the refusal.
    std::string back_end = "";
    std::string value = "";
    std::string error = "";
};

class OptionWithAValue : public ::testing::TestWithParam<ValueCase> {};

TEST_P(OptionWithAValue, TakesItInEitherFormOrRefusesWithoutIt) {
    const ValueCase& c = GetParam();
    const CommandLine line = parse_command_line(c.arguments, TEST_BACK_ENDS);
    EXPECT_EQ(line.error, c.error);
    if (!c.error.empty()) {
        EXPECT_EQ(line.action, CommandLine::Action::refuse);
        return;
    }
    ASSERT_NE(line.back_end, nullptr);
    EXPECT_EQ(line.back_end->option, c.back_end);
    EXPECT_EQ(line.value, c.value);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, OptionWithAValue,
    ::testing::Values(ValueCase{.name = "joined",
                                .arguments = {"--record=out.rec"},
                                .back_end = "record",
                                .value = "out.rec"},
                      ValueCase{.name = "apart",
                                .arguments = {"--record", "out.rec"},
                                .back_end = "record",
                                .value = "out.rec"},
                      ValueCase{.name = "a_unique_beginning",
                                .arguments = {"--rec", "x"},
                                .back_end = "record",
                                .value = "x"},
                      ValueCase{.name = "the_last_of_two",
                                .arguments = {"--record=a", "--record=b"},
                                .back_end = "record",
                                .value = "b"},
                      ValueCase{.name = "missing",
                                .arguments = {"--record"},
                                .error = "option '--record' needs a value"},
                      ValueCase{.name = "empty",
                                .arguments = {"--record="},
                                .error = "option '--record' needs a value"},
                      ValueCase{.name = "a_value_for_a_flag",
                                .arguments = {"--second=x"},
                                .error = "option '--second' takes no value"},
                      ValueCase{.name = "with_another_back_end",
                                .arguments = {"--record", "f", "--window"},
                                .error = "--window and --record exclude each other"},
                      ValueCase{.name = "with_the_windows_option",
                                .arguments = {"--fullscreen", "--record=f"},
                                .error = "--fullscreen is for the window, not --record"}),
    CaseName{});

TEST(BackEndTable, HelpListsEachBackEndWithItsValueAndSaysWhereWithoutAnOption) {
    const std::string usage = usage_text(TEST_BACK_ENDS);
    EXPECT_NE(usage.find("\nIn the first, else in the second.\n"), std::string::npos) << usage;
    EXPECT_NE(usage.find("\n  --record FILE  into FILE\n"), std::string::npos) << usage;
    EXPECT_NE(usage.find("\n  --second       the second, on\n                 two lines\n"),
              std::string::npos)
        << usage;
}

NoScreen quiet(const std::string& place) {
    return {.place = place, .said_at_once = false, .place_when_none_opens = std::nullopt};
}

struct ChoiceCase {
    const char* name;
    std::vector<std::string> arguments;
    std::optional<NoScreen> first = std::nullopt;
    std::optional<NoScreen> second = std::nullopt;
    std::optional<NoScreen> record = std::nullopt;
    // The screen opened, or the place of the failure, or neither (none).
    std::string opened = "";
    std::string place = "";
    std::vector<std::string> tried = {};
};

class ScreenChoiceOverTheTable : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(ScreenChoiceOverTheTable, OpensTheFirstThatCanOrSaysWhyNot) {
    const ChoiceCase& c = GetParam();
    answers = {c.first, c.second, c.record, {}, {}};
    const CommandLine line = parse_command_line(c.arguments, TEST_BACK_ENDS);
    ScreenRequest request;
    request.value = line.value;
    VirtualClock clock;
    std::string opened;
    std::string place;
    try {
        const auto screen = open_chosen_screen(line, request, TEST_BACK_ENDS, clock);
        if (screen) opened = static_cast<OpenedScreen&>(*screen).name;
    } catch (const IllegalFunctionCall& failure) {
        place = failure.place();
    }
    EXPECT_EQ(opened, c.opened);
    EXPECT_EQ(place, c.place);
    EXPECT_EQ(answers.tried, c.tried);
}

const NoScreen SAID_AT_ONCE = {.place = "in the first: it failed",
                               .said_at_once = true,
                               .place_when_none_opens = std::nullopt};
const NoScreen SAID_IF_NONE = {.place = "in the first: no",
                               .said_at_once = false,
                               .place_when_none_opens = "in the first: nothing to show on"};

INSTANTIATE_TEST_SUITE_P(Answers, ScreenChoiceOverTheTable,
                         ::testing::Values(ChoiceCase{.name = "the_first_opens",
                                                      .arguments = {},
                                                      .opened = "window",
                                                      .tried = {"window"}},
                                           ChoiceCase{.name = "the_second_after_the_first",
                                                      .arguments = {},
                                                      .first = quiet("in the first: no"),
                                                      .opened = "second",
                                                      .tried = {"window", "second"}},
                                           ChoiceCase{
                                               .name = "a_failure_said_at_once_stops_the_search",
                                               .arguments = {},
                                               .first = SAID_AT_ONCE,
                                               .place = "in the first: it failed",
                                               .tried = {"window"}},
                                           ChoiceCase{.name = "none_opens_and_the_first_says_why",
                                                      .arguments = {},
                                                      .first = SAID_IF_NONE,
                                                      .second = quiet("in the second: no"),
                                                      .place = "in the first: nothing to show on",
                                                      .tried = {"window", "second"}},
                                           ChoiceCase{.name = "none_opens_and_nothing_is_said",
                                                      .arguments = {},
                                                      .first = quiet("in the first: no"),
                                                      .second = quiet("in the second: no"),
                                                      .tried = {"window", "second"}},
                                           ChoiceCase{.name = "the_one_asked_for_alone",
                                                      .arguments = {"--second"},
                                                      .opened = "second",
                                                      .tried = {"second"}},
                                           ChoiceCase{.name = "the_one_asked_for_says_why_not",
                                                      .arguments = {"--second"},
                                                      .second = quiet("in the second: no"),
                                                      .place = "in the second: no",
                                                      .tried = {"second"}},
                                           ChoiceCase{.name = "with_its_value",
                                                      .arguments = {"--record=f"},
                                                      .opened = "record",
                                                      .tried = {"record"}}),
                         CaseName{});

TEST(BackEndTable, AnOpenerIsGivenTheOptionsValue) {
    answers = {};
    const CommandLine line = parse_command_line({"--record", "the file"}, TEST_BACK_ENDS);
    ScreenRequest request;
    request.value = line.value;
    VirtualClock clock;
    open_chosen_screen(line, request, TEST_BACK_ENDS, clock);
    EXPECT_EQ(answers.value, "the file");
}

// One key source serves whichever back end opens without an option.
TEST(ProgramsBackEnds, ThoseTriedWithoutAnOptionTakeTheirKeysAlike) {
    std::set<KeysFrom> keys;
    for (const BackEnd& row : back_ends()) {
        if (row.tried_without_an_option) keys.insert(row.keys);
    }
    EXPECT_EQ(keys.size(), 1u);
}

// The manual page lists the options the program takes, and no other; its
// synopsis names every back end's.
TEST(ProgramsBackEnds, TheManualPageListsEveryOption) {
    std::ifstream in(SPINDLES_MANUAL_PAGE);
    ASSERT_TRUE(in) << SPINDLES_MANUAL_PAGE;
    std::string section;
    std::string synopsis;
    std::set<std::string> listed;
    bool tag_next = false;
    // roff writes each hyphen as \-.
    const std::regex long_option(R"(\\-\\-([a-z](?:[a-z]|\\-)*))");
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with(".SH ")) section = line.substr(4);
        if (section == "SYNOPSIS") synopsis += line + "\n";
        if (section != "OPTIONS") continue;
        if (tag_next) {
            for (std::sregex_iterator found(line.begin(), line.end(), long_option), end;
                 found != end; ++found) {
                listed.insert(std::regex_replace((*found)[1].str(), std::regex(R"(\\-)"), "-"));
            }
        }
        tag_next = line == ".TP";
    }
    const std::vector<std::string> names = long_option_names();
    EXPECT_EQ(listed, std::set<std::string>(names.begin(), names.end()));
    for (const BackEnd& row : back_ends()) {
        const std::string option = "\\-\\-" + std::string(row.option);
        EXPECT_NE(synopsis.find(option), std::string::npos) << row.option << " not in the synopsis";
        if (!row.value_name.empty()) {
            EXPECT_NE(synopsis.find(std::string(row.value_name)), std::string::npos)
                << row.value_name << " not in the synopsis";
        }
    }
}

}  // namespace
