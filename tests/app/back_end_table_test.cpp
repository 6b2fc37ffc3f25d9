// The table of back ends as the command line, the choice of screen and the
// manual page take it: over a table of the test's own, with a back end whose
// option takes a value and openers whose answers the test sets, and over the
// program's own.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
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
#include "platform/console/redirected_input.h"
#include "platform/core/illegal_function_call.h"
#include "platform/core/virtual_clock.h"
#include "tests/support/case_name.h"

namespace {

// A screen that draws nothing and hands over no keys, and only remembers which opener made it.
// Each opener in TEST_BACK_ENDS builds its screen through answer(), which is what lets the choice
// test cast the Screen it gets back to this type and read name. An opener that returned another
// kind of screen would make that static_cast undefined.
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
    // An empty optional lets that back end open; a NoScreen makes it decline with exactly that
    // answer. The order of the members matters, because the choice test fills the whole struct by
    // position.
    std::optional<NoScreen> first, second, record;
    // In the order of the calls, with the openers that declined among them.
    std::vector<std::string> tried;
    // This and the options are overwritten by each opener called, so after a search they hold what
    // the last one was given.
    std::string value;
    // The comparator is part of a map's type, so the maps that the tests compare with this one
    // spell out std::less<> as well.
    std::map<std::string, std::string, std::less<>> options;
};
// The openers in the constexpr table capture nothing, so they reach their answers through this
// global. It outlives a test: one that opens a screen assigns it afresh first, or it would see the
// names and answers an earlier test left.
Answers answers;

// The common body of the three openers. It notes the call before it looks at none, so a back end
// that declines still counts as tried, and then gives either the NoScreen set by the test or a
// screen bearing the option's name.
ScreenOpening answer(const std::string& name, const std::optional<NoScreen>& none,
                     const ScreenRequest& request) {
    answers.tried.push_back(name);
    answers.value = request.value;
    answers.options = request.options;
    if (none) return *none;
    return std::make_unique<OpenedScreen>(name);
}

// The recording's own options: a flag, and one whose value must be a digit.
constexpr BackEndOption RECORDING_OPTIONS[] = {
    {.name = "take",
     .value_name = "N",
     .help = "a digit",
     .refusal = [](std::string_view value) -> std::optional<std::string> {
         // No string means the value is accepted; a string is the reason against it, which the
         // parser puts after the option's name: 'x' ends up as "option '--take': 'x' is not a
         // digit". The size is tested first, so value[0] is read only when there is a character.
         if (value.size() == 1 && value[0] >= '0' && value[0] <= '9') return std::nullopt;
         return "'" + std::string(value) + "' is not a digit";
     }},
    {.name = "flag", .value_name = {}, .help = "a flag", .refusal = nullptr},
};

// The order of the rows is part of what is tested: without an option the window is tried before
// the second, and messages name back ends in this order. The recording opens only when asked for,
// and it alone takes a value and has options of its own. The second's help holds a line break so
// that the usage text has something to indent.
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
     .open = [](const ScreenRequest& r, Clock&) { return answer("record", answers.record, r); },
     .options = RECORDING_OPTIONS},
};

// A row expects either a back end with its value or a refusal. A non-empty error marks a refusal,
// and the test then leaves back_end and value unread.
struct ValueCase {
    const char* name;
    // The arguments alone, without the program's name in front.
    std::vector<std::string> arguments;
    // The option asked for and its value, or the refusal.
    std::string back_end = "";
    std::string value = "";
    std::string error = "";
};

// Adds nothing to the GoogleTest base; TEST_P needs a class of its own to tie the rows below to
// the test.
class OptionWithAValue : public ::testing::TestWithParam<ValueCase> {};

// The error is compared before anything else and for accepted lines too, so a line refused by
// mistake shows its message instead of a puzzling null back end.
TEST_P(OptionWithAValue, TakesItInEitherFormOrRefusesWithoutIt) {
    const ValueCase& c = GetParam();
    const CommandLine line = parse_command_line(c.arguments, TEST_BACK_ENDS);
    EXPECT_EQ(line.error, c.error);
    if (!c.error.empty()) {
        EXPECT_EQ(line.action, CommandLine::Action::refuse);
        return;
    }
    // An ASSERT, since the next line follows the pointer: going on with null would bring down the
    // whole test program and not just this case.
    ASSERT_NE(line.back_end, nullptr);
    EXPECT_EQ(line.back_end->option, c.back_end);
    EXPECT_EQ(line.value, c.value);
}

// A value may be joined with '=' or be the next argument, and "--rec" is enough because no other
// option begins so. Of two values the later stands. "--record=" is refused just as "--record" with
// nothing after it, so an empty value never reaches an opener. In "--record f --window" the
// message still names --window first: it follows the table and not the order typed.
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

// As with ValueCase, a non-empty error means a refusal and the options are then not compared.
struct OwnOptionCase {
    const char* name;
    std::vector<std::string> arguments;
    // What the parse should collect, keyed by the option's name without its hyphens. A flag is
    // present with an empty value, and the map sorts its keys, so the order typed does not show.
    std::map<std::string, std::string, std::less<>> options = {};
    std::string error = "";
};

class BackEndsOwnOption : public ::testing::TestWithParam<OwnOptionCase> {};

// The whole map is compared, so an option that slips in unasked fails the case as surely as one
// that is lost.
TEST_P(BackEndsOwnOption, GoesWithItsBackEndOrIsRefused) {
    const OwnOptionCase& c = GetParam();
    const CommandLine line = parse_command_line(c.arguments, TEST_BACK_ENDS);
    EXPECT_EQ(line.error, c.error);
    if (!c.error.empty()) {
        EXPECT_EQ(line.action, CommandLine::Action::refuse);
        return;
    }
    EXPECT_EQ(line.options, c.options);
}

// "--take 3 --flag --record f" is accepted, so whether an option belongs to the chosen back end
// can be settled only once the whole line is read. The refusals differ by what was asked for: with
// no back end, "--take needs --record"; with the wrong one, "--flag is for the recording, not
// --window", where "the recording" is the row's name and not its option. An empty value for --take
// is reported as missing, before the digit check has a say.
INSTANTIATE_TEST_SUITE_P(
    Lines, BackEndsOwnOption,
    ::testing::Values(OwnOptionCase{.name = "with_a_value",
                                    .arguments = {"--record=f", "--take=3"},
                                    .options = {{"take", "3"}}},
                      OwnOptionCase{.name = "before_its_back_end",
                                    .arguments = {"--take", "3", "--flag", "--record", "f"},
                                    .options = {{"flag", ""}, {"take", "3"}}},
                      OwnOptionCase{.name = "none", .arguments = {"--record=f"}, .options = {}},
                      OwnOptionCase{.name = "without_its_back_end",
                                    .arguments = {"--take=3"},
                                    .error = "--take needs --record"},
                      OwnOptionCase{.name = "with_another_back_end",
                                    .arguments = {"--window", "--flag"},
                                    .error = "--flag is for the recording, not --window"},
                      OwnOptionCase{.name = "a_value_it_refuses",
                                    .arguments = {"--record=f", "--take=x"},
                                    .error = "option '--take': 'x' is not a digit"},
                      OwnOptionCase{.name = "an_empty_value",
                                    .arguments = {"--record=f", "--take="},
                                    .error = "option '--take' needs a value"},
                      OwnOptionCase{.name = "a_value_for_its_flag",
                                    .arguments = {"--record=f", "--flag=1"},
                                    .error = "option '--flag' takes no value"}),
    CaseName{});

// Follows an option from the line through the request to the opener. The parser does not fill the
// request: the caller copies the options over, as done here.
TEST(BackEndTable, AnOpenerIsGivenItsOwnOptions) {
    // Clears the names tried and lets all three back ends open.
    answers = {};
    const CommandLine line = parse_command_line({"--record=f", "--take=7"}, TEST_BACK_ENDS);
    ScreenRequest request;
    request.options = line.options;
    VirtualClock clock;
    // The screen returned is dropped at once; only what the opener noted in answers matters here.
    open_chosen_screen(line, request, TEST_BACK_ENDS, clock);
    // The parentheses around the map keep the preprocessor from splitting the macro's arguments at
    // the commas between the template arguments.
    EXPECT_EQ(answers.options, (std::map<std::string, std::string, std::less<>>{{"take", "7"}}));
}

// Each expected piece starts and ends with a line break, so it must match whole lines, and the
// usage is printed when one is not found.
TEST(BackEndTable, HelpListsEachBackEndWithItsValueAndSaysWhereWithoutAnOption) {
    const std::string usage = usage_text(TEST_BACK_ENDS);
    // Built from the where of the rows tried without an option, with a capital at the start. The
    // recording is not tried that way and does not appear.
    EXPECT_NE(usage.find("\nIn the first, else in the second.\n"), std::string::npos) << usage;
    // The recording's own options come straight after its line. All help texts start in one
    // column: "--record FILE" is 13 characters, and with two spaces before and two after the help
    // begins after 17.
    EXPECT_NE(usage.find("\n  --record FILE  into FILE\n  --take N       a digit\n"
                         "  --flag         a flag\n"),
              std::string::npos)
        << usage;
    // The second line of a help text is indented by the same 17 spaces, so it stands under the
    // first.
    EXPECT_NE(usage.find("\n  --second       the second, on\n                 two lines\n"),
              std::string::npos)
        << usage;
}

// A back end that declines without stopping the search and without a reason to give. Its place
// comes to light only when that back end was asked for by its option; in a search it is passed
// over.
NoScreen quiet(const std::string& place) {
    return {.place = place, .said_at_once = false, .reason_when_none_opens = {}};
}

// One search: the answers the openers are set to give, then the outcome. When opened and place are
// both left empty, open_chosen_screen is to return no screen and throw nothing.
struct ChoiceCase {
    const char* name;
    std::vector<std::string> arguments;
    // Left out, the back end opens; this goes for the next two as well.
    std::optional<NoScreen> first = std::nullopt;
    std::optional<NoScreen> second = std::nullopt;
    std::optional<NoScreen> record = std::nullopt;
    // The screen opened, or the place of the failure, or neither (none).
    std::string opened = "";
    // The exact text carried by the exception.
    std::string place = "";
    // The exact sequence of openers called, so a search that goes on after a screen has opened
    // fails the case.
    std::vector<std::string> tried = {};
};

class ScreenChoiceOverTheTable : public ::testing::TestWithParam<ChoiceCase> {};

// The three outcomes are told apart by two strings: a screen sets opened, an exception sets place,
// and a null screen sets neither. Comparing both each time also catches an outcome of the wrong
// kind.
TEST_P(ScreenChoiceOverTheTable, OpensTheFirstThatCanOrSaysWhyNot) {
    const ChoiceCase& c = GetParam();
    // Filled by position: the three answers, then empty names, value and options, which also wipes
    // what the previous case noted.
    answers = {c.first, c.second, c.record, {}, {}, {}};
    const CommandLine line = parse_command_line(c.arguments, TEST_BACK_ENDS);
    ScreenRequest request;
    request.value = line.value;
    VirtualClock clock;
    std::string opened;
    std::string place;
    try {
        const auto screen = open_chosen_screen(line, request, TEST_BACK_ENDS, clock);
        // The name is copied out because the screen is destroyed at the end of the try block.
        if (screen) opened = static_cast<OpenedScreen&>(*screen).name;
    } catch (const IllegalFunctionCall& failure) {
        place = failure.place();
    }
    EXPECT_EQ(opened, c.opened);
    EXPECT_EQ(place, c.place);
    EXPECT_EQ(answers.tried, c.tried);
}

// With said_at_once the search ends here, although the second back end would have opened, and the
// place is reported as it stands.
const NoScreen SAID_AT_ONCE = {
    .place = "in the first: it failed", .said_at_once = true, .reason_when_none_opens = {}};
// Lets the search go on. The reason is used only if no other back end opens either, and then it is
// reported in place of the place.
const NoScreen SAID_IF_NONE = {.place = "in the first: no",
                               .said_at_once = false,
                               .reason_when_none_opens = "nothing to show on"};
// The same for the second back end, so that the cases can have one reason, the other, or both.
const NoScreen SECOND_SAYS_WHY = {.place = "in the second: no",
                                  .said_at_once = false,
                                  .reason_when_none_opens = "no second: it is broken"};

// When all that are tried decline, the reasons are gathered in table order after "in
// select_screen: no display: " and joined by "; ", and a back end without a reason adds nothing.
// With no reason at all there is no exception, just no screen. An option narrows the search to its
// own row: --second never calls the window's opener, and if the second declines, its place is
// reported even though it gave no reason.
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
                                                      .place = "in select_screen: no display: "
                                                               "nothing to show on",
                                                      .tried = {"window", "second"}},
                                           ChoiceCase{.name = "none_opens_and_the_second_says_why",
                                                      .arguments = {},
                                                      .first = quiet("in the first: no"),
                                                      .second = SECOND_SAYS_WHY,
                                                      .place = "in select_screen: no display: "
                                                               "no second: it is broken",
                                                      .tried = {"window", "second"}},
                                           ChoiceCase{.name = "none_opens_and_each_says_why",
                                                      .arguments = {},
                                                      .first = SAID_IF_NONE,
                                                      .second = SECOND_SAYS_WHY,
                                                      .place = "in select_screen: no display: "
                                                               "nothing to show on; no second: "
                                                               "it is broken",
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

// The space in the value shows that an argument reaches the opener whole and is not split again on
// the way.
TEST(BackEndTable, AnOpenerIsGivenTheOptionsValue) {
    answers = {};
    const CommandLine line = parse_command_line({"--record", "the file"}, TEST_BACK_ENDS);
    ScreenRequest request;
    request.value = line.value;
    VirtualClock clock;
    open_chosen_screen(line, request, TEST_BACK_ENDS, clock);
    EXPECT_EQ(answers.value, "the file");
}

// The recorder never waits: with standard input a terminal it has no keys
// at all (each poll finds none, and the input never ends), else it reads
// standard input's bytes.
TEST(ProgramsBackEnds, TheRecordersKeysAreRedirectedInputOrNone) {
    // Without a table as second argument the program's own back ends are used.
    const CommandLine line = parse_command_line({"--record=f"});
    ASSERT_NE(line.back_end, nullptr);
    EXPECT_EQ(line.back_end->keys, KeysFrom::standard_input_else_none);
    // The last argument says whether standard input is a terminal. The cast below tells the two
    // sources apart by their type.
    const std::unique_ptr<KeySource> none = open_key_source(line, back_ends(), true);
    EXPECT_EQ(dynamic_cast<console::RedirectedInput*>(none.get()), nullptr);
    EXPECT_EQ(none->typed_keys(), nullptr) << "nothing typed anywhere counts";
    // Polled more than once, because a source that ended after its first answer would pass a
    // single poll. An optional without a value would mean the end of the input; an empty key means
    // only that none is waiting.
    for (int poll = 0; poll < 3; ++poll) {
        const std::optional<KeyString> key = none->poll([] {});
        ASSERT_TRUE(key.has_value()) << "the input does not end";
        EXPECT_TRUE(key->empty());
    }
    // A source that really waited would hang the test here, since no key can ever come.
    none->wait_for_any_key([] {});  // returns at once
    const std::unique_ptr<KeySource> redirected = open_key_source(line, back_ends(), false);
    EXPECT_NE(dynamic_cast<console::RedirectedInput*>(redirected.get()), nullptr);
}

// One key source serves whichever back end opens without an option.
TEST(ProgramsBackEnds, ThoseTriedWithoutAnOptionTakeTheirKeysAlike) {
    // A set keeps each kind of key source once, so a size of 1 means that all those rows agree. It
    // would be 0, and fail too, if no row were tried without an option.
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
    // Stops here if the page cannot be read; otherwise every option would be reported as unlisted.
    ASSERT_TRUE(in) << SPINDLES_MANUAL_PAGE;
    std::string section;
    std::string synopsis;
    std::set<std::string> listed;
    bool tag_next = false;
    // roff writes each hyphen as \-.
    const std::regex long_option(R"(\\-\\-([a-z](?:[a-z]|\\-)*))");
    // Reads the page line by line, keeping the current section and whether the last line was .TP.
    // Only the line after a .TP is a tag, so an option merely mentioned in a description does not
    // count as listed.
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with(".SH ")) section = line.substr(4);
        if (section == "SYNOPSIS") synopsis += line + "\n";
        if (section != "OPTIONS") continue;
        if (tag_next) {
            // A tag may name several options, so all matches are taken. A short one has a single
            // hyphen and is not matched.
            for (std::sregex_iterator found(line.begin(), line.end(), long_option), end;
                 found != end; ++found) {
                // Turns roff's hyphens back into plain ones: "\-\-self\-test" is matched with
                // "self\-test" as its name and listed as "self-test".
                listed.insert(std::regex_replace((*found)[1].str(), std::regex(R"(\\-)"), "-"));
            }
        }
        // Set last, so that it speaks of the line before when the next one is looked at.
        tag_next = line == ".TP";
    }
    const std::vector<std::string> names = long_option_names();
    // Equal sets check both directions: an option the page leaves out and one the program does not
    // take each fail.
    EXPECT_EQ(listed, std::set<std::string>(names.begin(), names.end()));
    for (const BackEnd& row : back_ends()) {
        // Searched for as roff writes it, since the synopsis is kept as raw lines of the page.
        const std::string option = "\\-\\-" + std::string(row.option);
        EXPECT_NE(synopsis.find(option), std::string::npos) << row.option << " not in the synopsis";
        if (!row.value_name.empty()) {
            EXPECT_NE(synopsis.find(std::string(row.value_name)), std::string::npos)
                << row.value_name << " not in the synopsis";
        }
    }
}

}  // namespace
