#pragma once

namespace browser {

// Where the 320x200 picture goes in the tab, and how it is scaled there, as
// the window does it: the largest 4:3 rectangle that fits the viewport in its
// real (device) pixels, centred on black. The canvas holds the picture
// enlarged by whole factors (nearest neighbour, crisp, every row as tall as
// every other); the browser brings it to the rectangle's size with linear
// filtering, a remainder of less than one whole factor.

struct CanvasLayout {
    // The canvas's own pixels: 320 and 200 times the whole factors.
    int canvas_width = 0;
    int canvas_height = 0;
    int whole_factor_x = 1;
    int whole_factor_y = 1;
    // The picture's rectangle in device pixels, from the viewport's top left.
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    // The same rectangle in CSS pixels, as the canvas's style places it.
    double css_x = 0;
    double css_y = 0;
    double css_width = 0;
    double css_height = 0;
};

// `css_width` x `css_height` is the viewport in CSS pixels and
// `device_pixel_ratio` the device pixels to one of them (1 when the browser
// reports none or nonsense). A viewport smaller than a device pixel still gets
// a 1x1 picture; the canvas never has fewer pixels than the page.
CanvasLayout fit_canvas(double css_width, double css_height, double device_pixel_ratio);

}  // namespace browser
