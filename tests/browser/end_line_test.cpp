/*
 * Checks the sentence shown once the program has ended, which is built from the exit status and
 * from the controls in the user's hands.
 */
#include "platform/browser/end_line.h"

#include <gtest/gtest.h>

#include "tests/support/case_name.h"

namespace browser {
namespace {

struct EndLineCase {
    const char* name;
    // Status 0 leaves the status out of the sentence; the cases with 1 expect it in brackets after
    // "ended".
    int status;
    // Picks only the closing advice: keys, touches and pad each have their own wording.
    Controls controls;
    const char* line;
};

class EndLine : public testing::TestWithParam<EndLineCase> {};

TEST_P(EndLine, SaysItEndedAndHowToRunItAgainWithWhatTheUserHolds) {
    EXPECT_EQ(end_line(GetParam().status, GetParam().controls), GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(
    Endings, EndLine,
    testing::Values(
        EndLineCase{"keys", 0, Controls::keys,
                    "Spindles has ended. Press a key or click to run it again."},
        EndLineCase{"touch_screen", 0, Controls::touches,
                    "Spindles has ended. Tap to run it again."},
        EndLineCase{"gamepad", 0, Controls::pad, "Spindles has ended. Press A to run it again."},
        EndLineCase{"fatal_path_on_a_touch_screen", 1, Controls::touches,
                    "Spindles has ended (exit status 1). Tap to run it again."},
        EndLineCase{"fatal_path", 1, Controls::keys,
                    "Spindles has ended (exit status 1). Press a key or click to run it again."}),
    CaseName{});

}  // namespace
}  // namespace browser
