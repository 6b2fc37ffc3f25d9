#pragma once

#include <optional>
#include <string_view>

namespace browser {

// The touch screen's gestures. Each swipe stands for a key, so that it
// reaches the program as that key would (and the frame's two looks at the
// keyboard decide what it does, as for a key):
//
//   swipe up      Enter       (skips the drawing; in playback, ends it)
//   swipe down    Esc         (ends playback)
//   swipe left    Left arrow  (slower)
//   swipe right   Right arrow (faster)
//
// and a double tap toggles fullscreen, as a double-click does. A tap alone
// shows or hides the line naming the controls.
//
// A swipe is one finger, put down, moved quickly and far in one direction,
// and lifted: no tap, hold, slow drag, diagonal stroke or touch of two
// fingers is one, so that no stray touch ends the program or changes its
// speed.
struct SwipeRules {
    // How far the finger must travel: the viewport's shorter side divided by
    // this, and never less than MIN_TRAVEL_CSS_PIXELS. A division, not a
    // product with 0.2 (which no binary fraction is), so that a side of a
    // multiple of five gives its whole fifth on every build, x87's wider
    // intermediates included.
    static constexpr double TRAVEL_DIVISOR = 5;
    static constexpr double MIN_TRAVEL_CSS_PIXELS = 48;
    // From touching down to lifting.
    static constexpr double LONGEST_MS = 1000;
    // The travel along the swipe's direction against the travel across it.
    static constexpr double STRAIGHTNESS = 2;
};

// A tap is a touch that hardly moves (not even on the way) and lifts soon;
// two taps close in time and place are a double tap.
struct TapRules {
    static constexpr double SLOP_CSS_PIXELS = 10;
    static constexpr double LONGEST_MS = 300;
    // From the first tap lifting to the second touching down.
    static constexpr double GAP_MS = 400;
    static constexpr double APART_CSS_PIXELS = 40;
};

// The key value (as a keydown event names it) that a swipe from (x0, y0) to
// (x1, y1) in CSS pixels, taking `duration_ms`, stands for; none for a
// stroke that is not a swipe. `shorter_side` is the viewport's, in CSS
// pixels.
std::optional<std::string_view> key_of_swipe(double x0, double y0, double x1, double y1,
                                             double duration_ms, double shorter_side);

// What an ended gesture means.
struct Gesture {
    // A swipe: the key it stands for.
    std::optional<std::string_view> key;
    // A double tap.
    bool toggles_fullscreen = false;
    // A tap that is not the second of a double tap (it may be the first).
    bool tap = false;
};

// Follows the touches on the page as they go down, move and lift, and says
// what a gesture meant once it has ended. A gesture begins when a finger goes
// down alone and ends when the last one lifts; a second finger, or a touch
// the browser cancels, spoils it.
class TouchGestures {
  public:
    enum class Phase { down = 0, move = 1, up = 2, cancel = 3 };
    struct Touch {
        long identifier = 0;
        double x = 0;
        double y = 0;
        double time_ms = 0;
    };

    // One touch that went down, moved, lifted or was cancelled (a system
    // gesture, a dialog); `touches_down` are on the screen after it, and
    // `shorter_side` is the viewport's in CSS pixels.
    Gesture on_touch(Phase phase, const Touch& touch, int touches_down, double shorter_side);

  private:
    // The first finger moved or lifted here.
    void follow(const Touch& touch);
    Gesture ended(double shorter_side);

    bool tracking_ = false;
    bool spoiled_ = false;
    Touch first_{};
    Touch last_{};
    // How far the first finger has been from where it went down.
    double farthest_ = 0;
    // Where and when the last tap lifted, while a second one may follow it.
    std::optional<Touch> tap_;
};

}  // namespace browser
