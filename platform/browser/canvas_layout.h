#pragma once

#include <cstdint>

namespace browser {

// Where the 320x200 picture goes in the tab, and at what size its canvases
// are made, as the window does it: the largest 4:3 rectangle that fits the
// viewport's safe area (inside a phone's notch and rounded corners) in its
// real (device) pixels, centred there, on black. The canvases hold the
// picture finished at that very size (PageEnlargement), so that the browser
// shows them pixel for pixel and filters nothing; only a picture of more
// pixels than a canvas may hold is made smaller, and the browser brings it to
// the rectangle's size.

// The viewport in CSS pixels, and how far in from each side its safe area
// lies (0 where the browser reports none).
struct Viewport {
    double css_width = 0;
    double css_height = 0;
    // Device pixels to one CSS pixel.
    double device_pixel_ratio = 1;
    double safe_top = 0;
    double safe_right = 0;
    double safe_bottom = 0;
    double safe_left = 0;
};

struct CanvasLayout {
    // The canvases' own pixels: the rectangle's, unless that is more than
    // a canvas may hold.
    int canvas_width = 0;
    int canvas_height = 0;
    // The picture's rectangle in device pixels, from the viewport's top left.
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    // The same rectangle in CSS pixels, as the canvases' style places it.
    double css_x = 0;
    double css_y = 0;
    double css_width = 0;
    double css_height = 0;
    // The browser must show the canvases without a filter: they have the
    // rectangle's own pixels, and at a device pixel ratio other than 1 its
    // CSS size may fall between the browser's layout units, which scales
    // them by a hair. (At 1 they are shown as they are anyway, and the
    // unfiltered path costs some engines more.)
    bool unfiltered = false;
};

// `most_canvas_pixels` bounds a canvas's pixels. A device pixel ratio of 0,
// below or not finite counts as 1, and safe-area insets that are negative,
// not finite or leave no room count as 0. A viewport smaller than a device
// pixel still gets a 1x1 picture.
CanvasLayout fit_canvas(const Viewport& viewport, std::int64_t most_canvas_pixels);

}  // namespace browser
