// The screensaver's options as its daemon and its settings dialog give them:
// --root from the programs list, --window-id beside it or alone from the
// preview, each id checked before anything opens.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "tests/support/case_name.h"

namespace {

struct HackCase {
    const char* name;
    std::vector<std::string> arguments;
    // The back end's option asked for, and its own options given; or the
    // refusal.
    std::string back_end = "";
    std::map<std::string, std::string, std::less<>> options = {};
    std::string error = "";
};

class HackOptions : public ::testing::TestWithParam<HackCase> {};

TEST_P(HackOptions, AskForTheScreensaverOrAreRefused) {
    const HackCase& c = GetParam();
    const CommandLine line = parse_command_line(c.arguments);
    EXPECT_EQ(line.error, c.error);
    if (!c.error.empty()) {
        EXPECT_EQ(line.action, CommandLine::Action::refuse);
        return;
    }
    EXPECT_EQ(line.action, CommandLine::Action::run);
    ASSERT_NE(line.back_end, nullptr);
    EXPECT_EQ(line.back_end->option, c.back_end);
    EXPECT_EQ(line.back_end->keys, KeysFrom::none) << "the daemon owns the input";
    EXPECT_EQ(line.options, c.options);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, HackOptions,
    ::testing::Values(
        HackCase{.name = "root", .arguments = {"--root"}, .back_end = "root"},
        // What the settings dialog's preview runs.
        HackCase{.name = "root_and_a_window",
                 .arguments = {"--root", "--window-id", "0x400E22"},
                 .back_end = "root",
                 .options = {{"window-id", "0x400E22"}}},
        HackCase{.name = "a_window_alone",
                 .arguments = {"--window-id=12345"},
                 .back_end = "root",
                 .options = {{"window-id", "12345"}}},
        HackCase{.name = "a_window_before_root",
                 .arguments = {"--window-id", "0x1", "--root"},
                 .back_end = "root",
                 .options = {{"window-id", "0x1"}}},
        HackCase{.name = "no_window_id",
                 .arguments = {"--window-id", "0xg"},
                 .error = "option '--window-id': '0xg' is not a window id"},
        HackCase{.name = "a_missing_id",
                 .arguments = {"--root", "--window-id"},
                 .error = "option '--window-id' needs a value"},
        HackCase{.name = "an_empty_id",
                 .arguments = {"--window-id="},
                 .error = "option '--window-id' needs a value"},
        HackCase{.name = "with_the_terminal",
                 .arguments = {"--window-id", "0x1", "--terminal"},
                 .error = "--window-id is for the screensaver, not --terminal"},
        HackCase{.name = "with_the_window",
                 .arguments = {"--root", "--window"},
                 .error = "--window and --root exclude each other"},
        HackCase{.name = "fullscreen_is_the_windows",
                 .arguments = {"--root", "--fullscreen"},
                 .error = "--fullscreen is for the window, not --root"},
        // The daemon passes the option on with two dashes; one is another
        // option altogether.
        HackCase{.name = "one_dash", .arguments = {"-root"}, .error = "unknown option '-r'"}),
    CaseName{});

}  // namespace
