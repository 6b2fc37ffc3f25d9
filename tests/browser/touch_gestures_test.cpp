/*
 * Feeds recorded touch events to the gesture recogniser and compares what it reports with the
 * expected list of meanings. Small helpers build strokes and taps as lists of steps, which are
 * joined into longer sequences and replayed in order through one recogniser. What a touch means
 * can therefore depend on those before it, as with double taps, cancelled strokes and second
 * fingers. The last test follows a swipe's key on into the page's key table, so that the two agree
 * on key names.
 */
#include "platform/browser/touch_gestures.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "platform/browser/key_mapping.h"
#include "tests/support/case_name.h"

namespace browser {
namespace {

using Phase = TouchGestures::Phase;

// One touch event as the page forwards it: which finger, where, when, and
// how many fingers are down after it.
struct Step {
    Phase phase;
    long finger;
    double x;
    double y;
    double time_ms;
    // Counted after the event: the first finger down gives 1, and lifting the last gives 0.
    int touches_down;
};

// A phone held upright: 390 x 844 CSS pixels, so a swipe travels at least
// 78 of them.
constexpr double PHONE = 390;

struct GestureCase {
    const char* name;
    std::vector<Step> steps;
    // What the gestures meant, in order: a key value, "fullscreen" or "tap".
    std::vector<std::string> meant;
    // The travel a swipe needs grows with this side, so cases for other screens override it; it
    // comes last so that the rest can leave it out.
    double shorter_side = PHONE;
};

// Failure messages then show the case's name, not a dump of its steps.
void PrintTo(const GestureCase& c, std::ostream* out) {
    *out << c.name;
}

// One finger from (x0, y0) to (x1, y1) in `ms`, through a point half-way.
std::vector<Step> stroke(double x0, double y0, double x1, double y1, double ms, double start = 0,
                         long finger = 1) {
    // The lift carries the end point and the full duration: stroke(100, 400, 300, 400, 250) goes
    // down at 0 ms, passes (200, 400) at 125 ms and lifts at (300, 400) at 250 ms.
    return {{Phase::down, finger, x0, y0, start, 1},
            {Phase::move, finger, (x0 + x1) / 2, (y0 + y1) / 2, start + ms / 2, 1},
            {Phase::up, finger, x1, y1, start + ms, 0}};
}

std::vector<Step> tap(double x, double y, double start) {
    // The finger drifts by (2, 1) within 80 ms, so these cases also require that a tap may move a
    // little.
    return stroke(x, y, x + 2, y + 1, 80, start);
}

// Joins two sequences without shifting their times, so the second must be given a start later than
// the end of the first.
std::vector<Step> operator+(std::vector<Step> a, const std::vector<Step>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One test body serves the three groups of cases below: swipes, stray touches and taps.
class TouchGesture : public testing::TestWithParam<GestureCase> {};

TEST_P(TouchGesture, MeansWhatItsKeyWouldOrNothing) {
    const GestureCase& c = GetParam();
    // A single recogniser lives through the whole case, because double taps and spoiled strokes
    // depend on what it remembers from earlier steps.
    TouchGestures gestures;
    std::vector<std::string> meant;
    for (const Step& step : c.steps) {
        const Gesture gesture =
            gestures.on_touch(step.phase, {step.finger, step.x, step.y, step.time_ms},
                              step.touches_down, c.shorter_side);
        // Meanings are gathered from every step, not just from lifts, so one reported too early,
        // during a move, would show up as an extra entry.
        if (gesture.toggles_fullscreen) meant.emplace_back("fullscreen");
        if (gesture.key) meant.emplace_back(*gesture.key);
        if (gesture.tap) meant.emplace_back("tap");
        // Checked at each step, since the joined list alone could not tell two meanings from one
        // event from two events with one each.
        EXPECT_LE(int(gesture.toggles_fullscreen) + int(gesture.key.has_value()) + int(gesture.tap),
                  1)
            << "a gesture means one thing";
    }
    EXPECT_EQ(meant, c.meant);
}

// Several cases sit in pairs on either side of a limit. On the phone 78 pixels of travel count and
// 77 do not; 1000 ms counts and 1001 does not; 100 pixels off the axis in a stroke of 200 count
// and 120 do not. On the viewport of 100 the limit is 48, so 47 fails, while on the tablet of 768
// even 150 pixels fall short.
INSTANTIATE_TEST_SUITE_P(
    Swipes, TouchGesture,
    testing::Values(
        GestureCase{"up_is_enter", stroke(200, 600, 200, 300, 250), {"Enter"}},
        GestureCase{"down_is_escape", stroke(200, 300, 200, 600, 250), {"Escape"}},
        GestureCase{"left_is_the_left_arrow", stroke(300, 400, 100, 400, 250), {"ArrowLeft"}},
        GestureCase{"right_is_the_right_arrow", stroke(100, 400, 300, 400, 250), {"ArrowRight"}},
        GestureCase{"just_far_enough", stroke(100, 400, 178, 400, 250), {"ArrowRight"}},
        GestureCase{"just_short_of_far_enough", stroke(100, 400, 177, 400, 250), {}},
        GestureCase{"a_second_at_most", stroke(100, 400, 300, 400, 1000), {"ArrowRight"}},
        GestureCase{"a_slow_drag_is_none", stroke(100, 400, 300, 400, 1001), {}},
        GestureCase{
            "off_the_axis_by_half_still_counts", stroke(100, 400, 300, 500, 250), {"ArrowRight"}},
        GestureCase{"a_diagonal_is_none", stroke(100, 400, 300, 520, 250), {}},
        // Only where the finger lifted counts, against where it went down.
        GestureCase{"there_and_back_is_none",
                    {{Phase::down, 1, 100, 400, 0, 1},
                     {Phase::move, 1, 300, 400, 150, 1},
                     {Phase::up, 1, 110, 400, 300, 0}},
                    {}},
        GestureCase{"each_of_two_swipes_counts",
                    stroke(300, 400, 100, 400, 200) + stroke(300, 400, 100, 400, 200, 1000),
                    {"ArrowLeft", "ArrowLeft"}},
        // A small viewport still needs a deliberate stroke.
        GestureCase{"a_tiny_viewport_keeps_the_least_travel", stroke(10, 50, 57, 50, 100), {}, 100},
        GestureCase{"the_least_travel_on_a_tiny_viewport",
                    stroke(10, 50, 58, 50, 100),
                    {"ArrowRight"},
                    100},
        GestureCase{"a_tablet_needs_more", stroke(100, 400, 250, 400, 200), {}, 768},
        GestureCase{"nonsense_positions_are_none",
                    stroke(std::numeric_limits<double>::quiet_NaN(), 400, 300, 400, 200),
                    {}}),
    CaseName{});

// Many of these strokes would be swipes if the finger were alone and lifted normally: finger 1
// travels 200 pixels in 150 ms in the cases where another finger spoils it. The creeping press
// moves 30 pixels in 700 ms, too short for a swipe, and must not pass for a tap either. Once a
// cancel or a lone new finger has cleared the old stroke, the next swipe must count in full.
INSTANTIATE_TEST_SUITE_P(
    StrayTouches, TouchGesture,
    testing::Values(GestureCase{"a_long_press_is_none", stroke(200, 400, 200, 400, 2000), {}},
                    GestureCase{"a_press_that_creeps_is_none", stroke(200, 400, 230, 400, 700), {}},
                    // Two fingers: a pinch, or a hand resting on the screen, never a
                    // swipe, however far the first moved.
                    GestureCase{"a_second_finger_spoils_it",
                                {{Phase::down, 1, 100, 400, 0, 1},
                                 {Phase::down, 2, 100, 600, 50, 2},
                                 {Phase::move, 1, 200, 400, 100, 2},
                                 {Phase::up, 1, 300, 400, 150, 1},
                                 {Phase::up, 2, 100, 600, 200, 0}},
                                {}},
                    GestureCase{"a_finger_that_stays_spoils_it",
                                {{Phase::down, 2, 100, 600, 0, 1},
                                 {Phase::down, 1, 100, 400, 50, 2},
                                 {Phase::up, 1, 300, 400, 200, 1},
                                 {Phase::up, 2, 100, 600, 900, 0}},
                                {}},
                    GestureCase{"a_pinch_is_none",
                                {{Phase::down, 1, 150, 400, 0, 1},
                                 {Phase::down, 2, 250, 400, 10, 2},
                                 {Phase::move, 1, 50, 400, 100, 2},
                                 {Phase::move, 2, 350, 400, 100, 2},
                                 {Phase::up, 1, 50, 400, 150, 1},
                                 {Phase::up, 2, 350, 400, 150, 0}},
                                {}},
                    GestureCase{"a_cancelled_swipe_is_none",
                                {{Phase::down, 1, 100, 400, 0, 1},
                                 {Phase::move, 1, 300, 400, 100, 1},
                                 {Phase::cancel, 1, 300, 400, 120, 0}},
                                {}},
                    GestureCase{"after_a_cancel_a_swipe_counts",
                                std::vector<Step>{{Phase::down, 1, 100, 400, 0, 1},
                                                  {Phase::cancel, 1, 100, 400, 20, 0}} +
                                    stroke(300, 400, 100, 400, 200, 500, 2),
                                {"ArrowLeft"}},
                    // The browser lost the lift (the tab went away mid-stroke): a finger
                    // alone on the screen begins anew.
                    GestureCase{"a_lost_lift_is_forgotten",
                                std::vector<Step>{{Phase::down, 1, 100, 400, 0, 1}} +
                                    stroke(300, 400, 100, 400, 200, 5000, 2),
                                {"ArrowLeft"}}),
    CaseName{});

// A first tap is reported at once, without waiting to see whether a second follows, so a double
// tap reads as a tap and then fullscreen. That pair is then used up: a third tap is a plain tap,
// and a fourth pairs with the third. In the case parted in time the first tap lifts at 80 ms and
// the next lands at 581, a gap of 501 ms. A press held for 400 ms is no tap and cannot be the
// first half of a pair either.
INSTANTIATE_TEST_SUITE_P(
    Taps, TouchGesture,
    testing::Values(
        GestureCase{"a_tap_is_a_tap", tap(200, 400, 0), {"tap"}},
        // Back where it went down, but far away on the way: no tap.
        GestureCase{"a_stroke_out_and_back_is_no_tap",
                    {{Phase::down, 1, 200, 400, 0, 1},
                     {Phase::move, 1, 240, 400, 60, 1},
                     {Phase::up, 1, 202, 400, 120, 0}},
                    {}},
        GestureCase{"a_nonsense_position_on_the_way_is_no_tap",
                    {{Phase::down, 1, 200, 400, 0, 1},
                     {Phase::move, 1, std::numeric_limits<double>::quiet_NaN(), 400, 40, 1},
                     {Phase::move, 1, 201, 400, 60, 1},
                     {Phase::up, 1, 201, 400, 80, 0}},
                    {}},
        GestureCase{"a_double_tap_is_fullscreen",
                    tap(200, 400, 0) + tap(205, 405, 250),
                    {"tap", "fullscreen"}},
        GestureCase{
            "taps_apart_in_time_are_two", tap(200, 400, 0) + tap(200, 400, 581), {"tap", "tap"}},
        GestureCase{"taps_apart_on_the_screen_are_two",
                    tap(100, 400, 0) + tap(200, 400, 250),
                    {"tap", "tap"}},
        GestureCase{"a_third_tap_begins_anew",
                    tap(200, 400, 0) + tap(200, 400, 250) + tap(200, 400, 500),
                    {"tap", "fullscreen", "tap"}},
        GestureCase{"four_taps_are_twice",
                    tap(200, 400, 0) + tap(200, 400, 250) + tap(200, 400, 500) + tap(200, 400, 750),
                    {"tap", "fullscreen", "tap", "fullscreen"}},
        GestureCase{"a_swipe_between_taps_parts_them",
                    tap(200, 400, 0) + stroke(300, 400, 100, 400, 150, 120) + tap(200, 400, 300),
                    {"tap", "ArrowLeft", "tap"}},
        GestureCase{"a_long_press_is_no_tap",
                    stroke(200, 400, 200, 400, 400) + tap(200, 400, 500),
                    {"tap"}}),
    CaseName{});

// Every key a swipe stands for is one the page's key table knows, and gives
// the keystroke that key gives.
TEST(SwipeKeys, AreKeysThePageKnows) {
    // Screen y grows downwards, so a negative dy is a swipe up. The zeros are written as 0.0
    // because the elements of this braced list must all have the same type.
    for (const auto& [dx, dy, keystroke] :
         {std::tuple{0.0, -200.0, KeyString::ordinary(13)},
          std::tuple{0.0, 200.0, KeyString::ordinary(27)},
          std::tuple{-200.0, 0.0, KeyString::extended(keys::SCAN_LEFT)},
          std::tuple{200.0, 0.0, KeyString::extended(keys::SCAN_RIGHT)}}) {
        // Each stroke covers 200 pixels along one axis, well over the 78 a phone asks for, so a
        // key must come back.
        const auto key = key_of_swipe(200, 400, 200 + dx, 400 + dy, 200, PHONE);
        ASSERT_TRUE(key.has_value());
        // The key's name is passed on just as the swipe gave it; a spelling the table does not
        // know would leave the meaning without a key and fail the next check.
        const KeyDownMeaning meaning = meaning_of_key_down({.key = *key});
        ASSERT_TRUE(meaning.key.has_value()) << *key;
        EXPECT_TRUE(*meaning.key == keystroke) << *key;
    }
}

}  // namespace
}  // namespace browser
