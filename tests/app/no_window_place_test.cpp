#include "app/no_window_place.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/support/case_name.h"

namespace {

using Reason = window::NoWindow::Reason;

// What the user reads for one missing window: with --window, and without
// an option before and after the terminal is tried.
struct NoWindowCase {
    const char* name;
    window::NoWindow none;
    std::string window_only;
    std::optional<std::string> before_the_terminal;
    std::optional<std::string> without_any_screen;
};

class NoWindowPlace : public testing::TestWithParam<NoWindowCase> {};

TEST_P(NoWindowPlace, WithTheWindowOnly) {
    EXPECT_EQ(place_for_no_window(GetParam().none), GetParam().window_only);
}

TEST_P(NoWindowPlace, BeforeTheTerminalIsTried) {
    EXPECT_EQ(place_before_the_terminal(GetParam().none), GetParam().before_the_terminal);
}

TEST_P(NoWindowPlace, WithNoTerminalEither) {
    EXPECT_EQ(place_without_any_screen(GetParam().none), GetParam().without_any_screen);
}

const std::string NOT_SHOWN = "the window manager did not show the window within 5 s";
const std::string NO_ROOM = "the display could not be opened: too many open files";
const std::string WENT_AWAY = "in the window: :7 went away";
const std::string REFUSED =
    "in the window: :7 refused a request: BadWindow (invalid Window parameter)";

INSTANTIATE_TEST_SUITE_P(
    Reasons, NoWindowPlace,
    testing::Values(
        // Nothing to tell the terminal's fallback: the host's own "no
        // display" says it.
        NoWindowCase{"no_display",
                     {Reason::no_display, {}},
                     "in select_screen: no window: no display (neither DISPLAY nor "
                     "WAYLAND_DISPLAY is set)",
                     std::nullopt,
                     std::nullopt},
        NoWindowCase{"no_real_display",
                     {Reason::no_real_display, {}},
                     "in select_screen: no window: the display cannot be opened",
                     std::nullopt,
                     std::nullopt},
        // A display that was there says why it gave no window, but only
        // once the terminal could not take the picture either.
        NoWindowCase{"window_not_shown",
                     {Reason::window_failed, NOT_SHOWN},
                     "in select_screen: no window: " + NOT_SHOWN,
                     std::nullopt,
                     "in select_screen: no display: " + NOT_SHOWN},
        NoWindowCase{"too_many_open_files",
                     {Reason::window_failed, NO_ROOM},
                     "in select_screen: no window: " + NO_ROOM,
                     std::nullopt,
                     "in select_screen: no display: " + NO_ROOM},
        // A display that failed is reported in its own place, at once.
        NoWindowCase{"display_went_away",
                     {Reason::display_failed, WENT_AWAY},
                     WENT_AWAY,
                     WENT_AWAY,
                     WENT_AWAY},
        NoWindowCase{"display_refused_a_request",
                     {Reason::display_failed, REFUSED},
                     REFUSED,
                     REFUSED,
                     REFUSED}),
    CaseName{});

}  // namespace
