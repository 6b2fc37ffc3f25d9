/*
 * Checks when the mouse pointer is visible: not in fullscreen, and in a window only until it has
 * been still for STILL_BEFORE_HIDING. Each case replays its events into a new PointerVisibility,
 * then asks for one moment whether the pointer is shown and when that next changes by itself.
 * Times are offsets from the opening, so no test waits.
 */
#include "platform/window/pointer_visibility.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "tests/support/case_name.h"

namespace window {
namespace {

using std::chrono::milliseconds;

constexpr auto STILL = PointerVisibility::STILL_BEFORE_HIDING;

// What happens to the window, in order, from its opening at 0.
struct Event {
    enum Kind { moves, enters_fullscreen, leaves_fullscreen } kind;
    // Used for moves only, since set_fullscreen() takes no time.
    Clock::duration at;
};

struct VisibilityCase {
    const char* name;
    std::vector<Event> events;
    Clock::duration asked_at;
    bool shown;
    // When it next changes on its own, from the opening.
    std::optional<Clock::duration> next_change;
};

class Pointer : public testing::TestWithParam<VisibilityCase> {};

TEST_P(Pointer, ShowsOnlyInAWindowAndWhileItMoves) {
    const auto& c = GetParam();
    const Deadline opened{};
    PointerVisibility pointer(opened);
    for (const auto& event : c.events) {
        switch (event.kind) {
            case Event::moves:
                pointer.moved(opened + event.at);
                break;
            case Event::enters_fullscreen:
                pointer.set_fullscreen(true);
                break;
            case Event::leaves_fullscreen:
                pointer.set_fullscreen(false);
                break;
        }
    }
    const Deadline now = opened + c.asked_at;
    EXPECT_EQ(pointer.shown(now), c.shown);
    // A hidden pointer has no next change, because only an event can bring it back.
    const auto next = pointer.next_change(now);
    ASSERT_EQ(next.has_value(), c.next_change.has_value());
    if (next) {
        EXPECT_EQ(*next, opened + *c.next_change);
    }
}

// Must stay shorter than STILL: moved_again expects the pointer still shown this long after its
// move.
constexpr auto LATER = milliseconds(500);

// The limit is exact: shown one millisecond before STILL, hidden at STILL. Moves in fullscreen
// show nothing but still restart the count, so leaving at LATER shows the pointer until LATER +
// STILL. Leaving at STILL * 2 does not, as the switch itself is no move.
INSTANTIATE_TEST_SUITE_P(
    Scenes, Pointer,
    testing::Values(
        // A pointer over the window as it opens goes too.
        VisibilityCase{"at_the_opening", {}, {}, true, STILL},
        VisibilityCase{"just_before_going", {}, STILL - milliseconds(1), true, STILL},
        VisibilityCase{"still_since_the_opening", {}, STILL, false, std::nullopt},
        VisibilityCase{
            "moved_again", {{Event::moves, STILL * 3}}, STILL * 3 + LATER, true, STILL * 4},
        VisibilityCase{
            "still_after_moving", {{Event::moves, LATER}}, LATER + STILL, false, std::nullopt},
        VisibilityCase{
            "fullscreen_at_once", {{Event::enters_fullscreen, {}}}, {}, false, std::nullopt},
        VisibilityCase{"moving_in_fullscreen",
                       {{Event::enters_fullscreen, {}}, {Event::moves, LATER}},
                       LATER,
                       false,
                       std::nullopt},
        VisibilityCase{"back_in_a_window_after_moving",
                       {{Event::enters_fullscreen, {}},
                        {Event::moves, LATER},
                        {Event::leaves_fullscreen, LATER}},
                       LATER,
                       true,
                       LATER + STILL},
        VisibilityCase{"back_in_a_window_long_after",
                       {{Event::enters_fullscreen, {}},
                        {Event::moves, LATER},
                        {Event::leaves_fullscreen, STILL * 2}},
                       STILL * 2,
                       false,
                       std::nullopt}),
    CaseName{});

}  // namespace
}  // namespace window
