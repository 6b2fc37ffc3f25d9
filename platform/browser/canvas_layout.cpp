#include "platform/browser/canvas_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/core/picture.h"
#include "platform/core/picture_layout.h"

namespace browser {

namespace {

std::int64_t device_pixels(double css, double ratio) {
    if (!(css > 0)) return 0;
    // Bounded so that no nonsense size overflows what follows.
    constexpr double LARGEST = 1 << 20;
    return static_cast<std::int64_t>(std::lround(std::min(css * ratio, LARGEST)));
}

}  // namespace

CanvasLayout fit_canvas(double css_width, double css_height, double device_pixel_ratio) {
    const double ratio =
        (device_pixel_ratio > 0 && std::isfinite(device_pixel_ratio)) ? device_pixel_ratio : 1.0;
    // The window's rule, with no bound on the canvas: the browser brings it
    // to the rectangle's size.
    const PictureLayout fitted = fit_picture(static_cast<int>(device_pixels(css_width, ratio)),
                                             static_cast<int>(device_pixels(css_height, ratio)), 0);
    CanvasLayout layout;
    if (fitted.picture.empty()) {
        // No viewport yet: still a 1x1 picture, at the top left.
        layout.width = layout.height = 1;
    } else {
        layout.x = fitted.picture.x;
        layout.y = fitted.picture.y;
        layout.width = fitted.picture.width;
        layout.height = fitted.picture.height;
    }
    layout.whole_factor_x = fitted.whole_factor_x;
    layout.whole_factor_y = fitted.whole_factor_y;
    layout.canvas_width = SCREEN_WIDTH * layout.whole_factor_x;
    layout.canvas_height = SCREEN_HEIGHT * layout.whole_factor_y;
    layout.css_x = layout.x / ratio;
    layout.css_y = layout.y / ratio;
    layout.css_width = layout.width / ratio;
    layout.css_height = layout.height / ratio;
    return layout;
}

}  // namespace browser
