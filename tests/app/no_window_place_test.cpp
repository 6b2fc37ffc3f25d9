#include "app/no_window_place.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/support/case_name.h"

namespace {

using Reason = window::NoWindow::Reason;

// What the user reads for one missing window: with --window, and without
// an option before the terminal is tried and when no back end opens.
struct NoWindowCase {
    const char* name;
    window::NoWindow none;
    std::string window_only;
    std::optional<std::string> before_the_terminal;
    // Its part of the place line when no back end opens.
    std::string when_none_opens;
};

class NoWindowPlace : public testing::TestWithParam<NoWindowCase> {};

TEST_P(NoWindowPlace, WithTheWindowOnly) {
    EXPECT_EQ(place_for_no_window(GetParam().none), GetParam().window_only);
}

TEST_P(NoWindowPlace, BeforeTheTerminalIsTried) {
    EXPECT_EQ(place_before_the_terminal(GetParam().none), GetParam().before_the_terminal);
}

TEST_P(NoWindowPlace, WhenNoBackEndOpens) {
    EXPECT_EQ(reason_for_no_window(GetParam().none), GetParam().when_none_opens);
}

const std::string NOT_SHOWN = "the window manager did not show the window within 5 s";
const std::string NO_ROOM = "the display could not be opened: too many open files";
const std::string WENT_AWAY = "in the window: :7 went away";
const std::string REFUSED =
    "in the window: :7 refused a request: BadWindow (invalid Window parameter)";

INSTANTIATE_TEST_SUITE_P(
    Reasons, NoWindowPlace,
    testing::Values(
        // Nothing keeps the terminal from the picture; when it cannot take
        // it either, the line says why there was no window first.
        NoWindowCase{"no_display",
                     {Reason::no_display, {}},
                     "in select_screen: no window: no display (neither DISPLAY nor "
                     "WAYLAND_DISPLAY is set)",
                     std::nullopt,
                     "neither DISPLAY nor WAYLAND_DISPLAY is set"},
        NoWindowCase{"no_real_display",
                     {Reason::no_real_display, {}},
                     "in select_screen: no window: the display cannot be opened",
                     std::nullopt,
                     "the display cannot be opened"},
        // A display that was there says why it gave no window, but only
        // once the terminal could not take the picture either.
        NoWindowCase{"window_not_shown",
                     {Reason::window_failed, NOT_SHOWN},
                     "in select_screen: no window: " + NOT_SHOWN,
                     std::nullopt,
                     NOT_SHOWN},
        NoWindowCase{"too_many_open_files",
                     {Reason::window_failed, NO_ROOM},
                     "in select_screen: no window: " + NO_ROOM,
                     std::nullopt,
                     NO_ROOM},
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
