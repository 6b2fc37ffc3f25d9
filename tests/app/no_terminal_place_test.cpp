/*
 * Checks the sentence place_for_no_terminal builds from a NoTerminal, which carries a reason, a
 * terminal type and an error number. Each case supplies one such value and the words expected for
 * it, and a single parameterized test compares the whole line.
 */
#include "app/no_terminal_place.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "tests/support/case_name.h"

namespace {

using Reason = terminal::NoTerminal::Reason;

// What the user reads for one terminal that cannot take the picture.
struct NoTerminalCase {
    const char* name;
    terminal::NoTerminal none;
    // Only the end of the line; the test puts the shared "in select_screen: no terminal: " before
    // it.
    std::string reason;
};

class NoTerminalPlace : public testing::TestWithParam<NoTerminalCase> {};

TEST_P(NoTerminalPlace, WithTheTerminalOnly) {
    EXPECT_EQ(place_for_no_terminal(GetParam().none),
              "in select_screen: no terminal: " + GetParam().reason);
}

// The type is quoted just for unknown_type and cannot_place_cursor; "xterm" must not show up in
// the no_resources lines. Those expect glibc's text with its first letter lowered, so ENOMEM's
// "Cannot allocate memory" becomes "cannot allocate memory".
INSTANTIATE_TEST_SUITE_P(
    Reasons, NoTerminalPlace,
    testing::Values(NoTerminalCase{"not_a_terminal",
                                   {Reason::not_a_terminal, {}, 0},
                                   "standard output is not one"},
                    NoTerminalCase{"no_type", {Reason::no_type, {}, 0}, "TERM is not set"},
                    NoTerminalCase{"unknown_type",
                                   {Reason::unknown_type, "xyzzy", 0},
                                   "the terminal type \"xyzzy\" is unknown"},
                    NoTerminalCase{"dumb",
                                   {Reason::cannot_place_cursor, "dumb", 0},
                                   "the terminal type \"dumb\" cannot place the cursor"},
                    // The system's words for the error, as a clause of the line.
                    NoTerminalCase{"too_many_open_files",
                                   {Reason::no_resources, "xterm", EMFILE},
                                   "it cannot be set up: too many open files"},
                    NoTerminalCase{"out_of_memory",
                                   {Reason::no_resources, "xterm", ENOMEM},
                                   "it cannot be set up: cannot allocate memory"}),
    CaseName{});

}  // namespace
