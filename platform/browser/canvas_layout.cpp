#include "platform/browser/canvas_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/core/picture.h"

namespace browser {

namespace {

// The whole number nearest to `size` / `source`, at least 1: the crisp
// stage never leaves more than half a factor to the filtered one.
int whole_factor(std::int64_t size, std::int64_t source) {
    return static_cast<int>(std::max<std::int64_t>(1, (2 * size + source) / (2 * source)));
}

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
    const std::int64_t width = device_pixels(css_width, ratio);
    const std::int64_t height = device_pixels(css_height, ratio);

    std::int64_t picture_width = width;
    std::int64_t picture_height = height;
    if (width * PICTURE_SHAPE_HEIGHT >= height * PICTURE_SHAPE_WIDTH) {
        picture_width = height * PICTURE_SHAPE_WIDTH / PICTURE_SHAPE_HEIGHT;  // bars left and right
    } else {
        picture_height =
            width * PICTURE_SHAPE_HEIGHT / PICTURE_SHAPE_WIDTH;  // bars above and below
    }
    picture_width = std::max<std::int64_t>(1, picture_width);
    picture_height = std::max<std::int64_t>(1, picture_height);

    CanvasLayout layout;
    layout.x = static_cast<int>(std::max<std::int64_t>(0, (width - picture_width) / 2));
    layout.y = static_cast<int>(std::max<std::int64_t>(0, (height - picture_height) / 2));
    layout.width = static_cast<int>(picture_width);
    layout.height = static_cast<int>(picture_height);
    layout.whole_factor_x = whole_factor(picture_width, SCREEN_WIDTH);
    layout.whole_factor_y = whole_factor(picture_height, SCREEN_HEIGHT);
    layout.canvas_width = SCREEN_WIDTH * layout.whole_factor_x;
    layout.canvas_height = SCREEN_HEIGHT * layout.whole_factor_y;
    layout.css_x = layout.x / ratio;
    layout.css_y = layout.y / ratio;
    layout.css_width = layout.width / ratio;
    layout.css_height = layout.height / ratio;
    return layout;
}

}  // namespace browser
