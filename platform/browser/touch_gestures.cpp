#include "platform/browser/touch_gestures.h"

#include <algorithm>
#include <cmath>

namespace browser {

namespace {

double distance(const TouchGestures::Touch& a, const TouchGestures::Touch& b) {
    return std::hypot(b.x - a.x, b.y - a.y);
}

}  // namespace

std::optional<std::string_view> key_of_swipe(double x0, double y0, double x1, double y1,
                                             double duration_ms, double shorter_side) {
    const double dx = x1 - x0;
    const double dy = y1 - y0;
    // With a shorter side of 400 the finger must travel 80 pixels; with 200 a fifth is only 40, so
    // the floor of 48 holds.
    const double travel = std::max(SwipeRules::MIN_TRAVEL_CSS_PIXELS,
                                   std::max(0.0, shorter_side) / SwipeRules::TRAVEL_DIVISOR);
    // The negated range refuses a NaN duration as well.
    if (!(duration_ms >= 0 && duration_ms <= SwipeRules::LONGEST_MS)) return std::nullopt;
    // A tie counts as sideways but gives no key: equal travel both ways fails the straightness
    // test below.
    const bool sideways = std::fabs(dx) >= std::fabs(dy);
    const double along = sideways ? std::fabs(dx) : std::fabs(dy);
    const double across = sideways ? std::fabs(dy) : std::fabs(dx);
    // NaN positions fail these comparisons too.
    if (!(along >= travel) || !(along >= SwipeRules::STRAIGHTNESS * across)) return std::nullopt;
    if (sideways) return dx < 0 ? "ArrowLeft" : "ArrowRight";
    // The page's y grows downwards.
    return dy < 0 ? "Enter" : "Escape";
}

Gesture TouchGestures::on_touch(Phase phase, const Touch& touch, int touches_down,
                                double shorter_side) {
    switch (phase) {
        case Phase::down:
            if (!tracking_ || touches_down <= 1) {
                // A finger alone on the screen begins a gesture, even where
                // the browser never said that the last one lifted.
                tracking_ = true;
                spoiled_ = touches_down > 1;
                first_ = last_ = touch;
                farthest_ = 0;
            } else {
                // A second finger: a pinch, a two-finger scroll, a hand.
                spoiled_ = true;
            }
            return {};
        case Phase::move:
            if (tracking_ && touch.identifier == first_.identifier) follow(touch);
            return {};
        case Phase::up:
            if (!tracking_) return {};
            if (touch.identifier == first_.identifier) follow(touch);
            if (touches_down > 0) {
                // Another finger is still down: it was never one finger.
                spoiled_ = true;
                return {};
            }
            tracking_ = false;
            if (spoiled_) {
                tap_.reset();
                return {};
            }
            return ended(shorter_side);
        case Phase::cancel:
            spoiled_ = true;
            tap_.reset();
            if (touches_down <= 0) tracking_ = false;
            return {};
    }
    return {};
}

void TouchGestures::follow(const Touch& touch) {
    last_ = touch;
    // A nonsense position spoils the tap for good.
    const double away = distance(first_, touch);
    if (std::isnan(away) || away > farthest_) farthest_ = away;
}

Gesture TouchGestures::ended(double shorter_side) {
    const double duration = last_.time_ms - first_.time_ms;
    // Never farther than the slop from where it went down, even on the way.
    const bool tap = farthest_ <= TapRules::SLOP_CSS_PIXELS &&
                     distance(first_, last_) <= TapRules::SLOP_CSS_PIXELS && duration >= 0 &&
                     duration <= TapRules::LONGEST_MS;
    if (!tap) {
        tap_.reset();
        return {.key = key_of_swipe(first_.x, first_.y, last_.x, last_.y, duration, shorter_side)};
    }
    const bool second = tap_ && first_.time_ms - tap_->time_ms >= 0 &&
                        first_.time_ms - tap_->time_ms <= TapRules::GAP_MS &&
                        distance(*tap_, first_) <= TapRules::APART_CSS_PIXELS;
    if (second) {
        // A third tap begins anew.
        tap_.reset();
        return {.key = std::nullopt, .toggles_fullscreen = true};
    }
    tap_ = last_;
    return {.key = std::nullopt, .toggles_fullscreen = false, .tap = true};
}

}  // namespace browser
