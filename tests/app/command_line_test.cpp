/*
 * Parses argument lists against the program's own back ends and compares the outcome with tables
 * of expected results. Each row of the two tables, accepted lines and refusals, goes through both
 * parameterised tests: one checks the result itself, the other that parsing a bad line in between
 * does not change it. A refused line is judged by its message alone, an accepted one by its
 * action, back end and flags. The last tests check the version and usage texts.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "app/version.h"
#include "tests/support/case_name.h"

namespace {

using Action = CommandLine::Action;

// One line and what it should give. For a refusal only the action and the error count, and the
// fields between them are not compared.
struct CommandLineCase {
    const char* name;
    std::vector<std::string> arguments;
    // The one action that wins when the line asks for several.
    Action action;
    // The option of the back end asked for alone; empty for none.
    std::string back_end = "";
    // Off unless a row says otherwise, so each row also checks that the flags it does not mention
    // stay off.
    bool fullscreen = false;
    bool window_keys = false;
    // For a refusal: the line says this.
    const char* error = "";
};

// GoogleTest finds this through the namespace of its argument, so it has to stay beside the
// struct. Without it a failing case would be shown as a dump of the struct's bytes.
void PrintTo(const CommandLineCase& c, std::ostream* out) {
    *out << c.name;
}

// Turns the parser's pointer into the form the rows use: null, when no back end was asked for,
// becomes an empty string, so the tests need not check before they compare.
std::string option_of(const CommandLine& line) {
    return line.back_end != nullptr ? std::string(line.back_end->option) : "";
}

// Shared by both tests below, so a row added to either table is run through each of them.
class ParseCommandLine : public ::testing::TestWithParam<CommandLineCase> {};

// The back end is compared for help, version and self-test as well: "--window -h" asks for help
// and still records the window.
TEST_P(ParseCommandLine, GivesWhatTheArgumentsAskFor) {
    const CommandLineCase& c = GetParam();
    const CommandLine line = parse_command_line(c.arguments);
    EXPECT_EQ(line.action, c.action);
    // What else a refused line holds is not promised, so the comparison ends with the message.
    if (c.action == Action::refuse) {
        EXPECT_EQ(line.error, c.error);
        return;
    }
    // An accepted line must carry no message, so a caller can tell the two kinds apart by either
    // field.
    EXPECT_EQ(line.error, "");
    EXPECT_EQ(option_of(line), c.back_end);
    EXPECT_EQ(line.fullscreen, c.fullscreen);
    EXPECT_EQ(line.window_keys, c.window_keys);
}

// A parse leaves nothing behind for the next one (getopt_long keeps state
// between calls): each case is parsed after a refused one as well.
TEST_P(ParseCommandLine, GivesTheSameAfterARefusedLine) {
    // Compares two parses of the same line with each other and not with the row, so a wrong
    // expectation fails only in the test above.
    const CommandLineCase& c = GetParam();
    const CommandLine first = parse_command_line(c.arguments);
    // Has a good option, an unknown one and a stray argument, so the parse breaks off with
    // something recorded and something unread. Its result is of no interest.
    parse_command_line({"--window", "--bogus", "extra"});
    const CommandLine again = parse_command_line(c.arguments);
    EXPECT_EQ(again.action, first.action);
    EXPECT_EQ(again.error, first.error);
    // Compares the pointers: both parses must have picked the same row of the table, or none.
    EXPECT_EQ(again.back_end, first.back_end);
    EXPECT_EQ(again.fullscreen, first.fullscreen);
}

// These must equal the option names in the program's own table, as option_of gives them.
const std::string WINDOW_ONLY = "window";
const std::string TERMINAL_ONLY = "terminal";
// For rows that ask for no back end, where option_of finds a null pointer.
const std::string EITHER;

// Help wins over version, and version over the self-test, in whatever order they are typed:
// "--version --help" gives help. The same back end named twice does not exclude itself. Names may
// be cut short while they stay unique, as "--term", "--vers" and "--self" are. --fullscreen alone
// names no back end, so the terminal remains possible if the window does not open.
INSTANTIATE_TEST_SUITE_P(
    Options, ParseCommandLine,
    ::testing::Values(
        CommandLineCase{.name = "none_runs_as_ever", .arguments = {}, .action = Action::run},
        CommandLineCase{.name = "help", .arguments = {"--help"}, .action = Action::help},
        CommandLineCase{.name = "short_help", .arguments = {"-h"}, .action = Action::help},
        CommandLineCase{.name = "short_help_among_options",
                        .arguments = {"--window", "-h"},
                        .action = Action::help,
                        .back_end = WINDOW_ONLY},
        CommandLineCase{.name = "version", .arguments = {"--version"}, .action = Action::version},
        CommandLineCase{.name = "help_before_version",
                        .arguments = {"--version", "--help"},
                        .action = Action::help},
        CommandLineCase{
            .name = "self_test", .arguments = {"--self-test"}, .action = Action::self_test},
        CommandLineCase{.name = "help_before_self_test",
                        .arguments = {"--self-test", "-h"},
                        .action = Action::help},
        CommandLineCase{.name = "version_before_self_test",
                        .arguments = {"--self-test", "--version"},
                        .action = Action::version},
        CommandLineCase{.name = "self_test_whatever_the_back_end",
                        .arguments = {"--terminal", "--self"},
                        .action = Action::self_test,
                        .back_end = TERMINAL_ONLY},
        CommandLineCase{.name = "window",
                        .arguments = {"--window"},
                        .action = Action::run,
                        .back_end = WINDOW_ONLY},
        CommandLineCase{.name = "terminal",
                        .arguments = {"--terminal"},
                        .action = Action::run,
                        .back_end = TERMINAL_ONLY},
        CommandLineCase{.name = "fullscreen_keeps_the_terminal_to_fall_back_on",
                        .arguments = {"--fullscreen"},
                        .action = Action::run,
                        .back_end = EITHER,
                        .fullscreen = true},
        CommandLineCase{.name = "fullscreen_window",
                        .arguments = {"--fullscreen", "--window"},
                        .action = Action::run,
                        .back_end = WINDOW_ONLY,
                        .fullscreen = true},
        CommandLineCase{.name = "window_keys",
                        .arguments = {"--window", "--window-keys"},
                        .action = Action::run,
                        .back_end = WINDOW_ONLY,
                        .window_keys = true},
        CommandLineCase{.name = "an_option_twice",
                        .arguments = {"--window", "--window"},
                        .action = Action::run,
                        .back_end = WINDOW_ONLY},
        CommandLineCase{.name = "unique_beginning_of_a_name",
                        .arguments = {"--term", "--vers"},
                        .action = Action::version,
                        .back_end = TERMINAL_ONLY},
        CommandLineCase{.name = "double_dash_ends_the_options",
                        .arguments = {"--terminal", "--"},
                        .action = Action::run,
                        .back_end = TERMINAL_ONLY}),
    CaseName{});

// A refusal outweighs everything else on the line, help included. "-hx" is read letter by letter:
// h is known, so the message names '-x' and not the whole argument. "--win" begins both --window
// and --window-keys and is ambiguous, while "--window" in full matches exactly and is accepted.
// After "--" even "--help" is a plain argument, and plain arguments are refused. Unlike
// --fullscreen, --window-keys must have --window spelled out beside it.
INSTANTIATE_TEST_SUITE_P(
    Refusals, ParseCommandLine,
    ::testing::Values(CommandLineCase{.name = "unknown_long_option",
                                      .arguments = {"--bogus"},
                                      .action = Action::refuse,
                                      .error = "unknown option '--bogus'"},
                      CommandLineCase{.name = "unknown_short_option",
                                      .arguments = {"-x"},
                                      .action = Action::refuse,
                                      .error = "unknown option '-x'"},
                      CommandLineCase{.name = "short_help_is_lower_case",
                                      .arguments = {"-H"},
                                      .action = Action::refuse,
                                      .error = "unknown option '-H'"},
                      CommandLineCase{.name = "letter_after_short_help",
                                      .arguments = {"-hx"},
                                      .action = Action::refuse,
                                      .error = "unknown option '-x'"},
                      CommandLineCase{.name = "value_given_to_an_option",
                                      .arguments = {"--fullscreen=yes"},
                                      .action = Action::refuse,
                                      .error = "option '--fullscreen' takes no value"},
                      CommandLineCase{.name = "ambiguous_beginning",
                                      .arguments = {"--win"},
                                      .action = Action::refuse,
                                      .error = "option '--win' is ambiguous"},
                      CommandLineCase{.name = "argument_that_is_no_option",
                                      .arguments = {"fast"},
                                      .action = Action::refuse,
                                      .error = "unexpected argument 'fast'"},
                      CommandLineCase{.name = "argument_after_double_dash",
                                      .arguments = {"--", "--help"},
                                      .action = Action::refuse,
                                      .error = "unexpected argument '--help'"},
                      CommandLineCase{.name = "a_bad_option_outweighs_help",
                                      .arguments = {"--help", "--bogus"},
                                      .action = Action::refuse,
                                      .error = "unknown option '--bogus'"},
                      CommandLineCase{.name = "argument_with_a_good_option_after_it",
                                      .arguments = {"fast", "--window"},
                                      .action = Action::refuse,
                                      .error = "unexpected argument 'fast'"},
                      CommandLineCase{.name = "window_and_terminal",
                                      .arguments = {"--terminal", "--window"},
                                      .action = Action::refuse,
                                      .error = "--window and --terminal exclude each other"},
                      CommandLineCase{.name = "fullscreen_terminal",
                                      .arguments = {"--terminal", "--fullscreen"},
                                      .action = Action::refuse,
                                      .error = "--fullscreen is for the window, not --terminal"},
                      CommandLineCase{.name = "value_given_to_the_self_test",
                                      .arguments = {"--self-test=quick"},
                                      .action = Action::refuse,
                                      .error = "option '--self-test' takes no value"},
                      CommandLineCase{.name = "a_bad_option_outweighs_the_self_test",
                                      .arguments = {"--self-test", "--bogus"},
                                      .action = Action::refuse,
                                      .error = "unknown option '--bogus'"},
                      CommandLineCase{.name = "window_keys_without_the_window",
                                      .arguments = {"--window-keys"},
                                      .action = Action::refuse,
                                      .error = "--window-keys needs --window"}),
    CaseName{});

// The whole text is compared, with its single line break at the end.
TEST(CommandLineTexts, VersionIsTheNameAndTheProjectsVersion) {
    EXPECT_EQ(version_text(), std::string("spindles ") + PROGRAM_VERSION + "\n");
    // Needed because the check above would hold with an empty version too: both sides would then
    // be the name, a space and a line break.
    EXPECT_STRNE(PROGRAM_VERSION, "");
}

TEST(CommandLineTexts, UsageNamesEveryOption) {
    const std::string usage = usage_text();
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the text begins with these words.
    EXPECT_EQ(usage.rfind("Usage: spindles ", 0), 0U) << usage;
    // Each at the start of its own line.
    for (const char* option : {"--window", "--terminal", "--fullscreen", "--window-keys",
                               "--self-test", "-h, --help", "--version"}) {
        // The line break and two spaces pin the option to the start of a line, and the space after
        // it ends the name: without that space the line for --window-keys would satisfy the search
        // for --window.
        EXPECT_NE(usage.find(std::string("\n  ") + option + " "), std::string::npos) << option;
    }
}

}  // namespace
