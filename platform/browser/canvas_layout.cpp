#include "platform/browser/canvas_layout.h"

#include <algorithm>
#include <cmath>

#include "platform/core/picture_shape.h"

namespace browser {

namespace {

// Bounded so that no nonsense size overflows what follows.
constexpr double LARGEST_DEVICE_PIXELS = 1 << 20;

// A length in CSS pixels as whole device pixels, 0 for nonsense.
std::int64_t device_pixels(double css, double ratio) {
    if (!(css > 0)) return 0;
    return static_cast<std::int64_t>(std::lround(std::min(css * ratio, LARGEST_DEVICE_PIXELS)));
}

double inset(double css) {
    return std::isfinite(css) && css > 0 ? css : 0.0;
}

}  // namespace

CanvasLayout fit_canvas(const Viewport& viewport, std::int64_t most_canvas_pixels) {
    const double ratio =
        (viewport.device_pixel_ratio > 0 && std::isfinite(viewport.device_pixel_ratio))
            ? viewport.device_pixel_ratio
            : 1.0;
    const std::int64_t width = device_pixels(viewport.css_width, ratio);
    const std::int64_t height = device_pixels(viewport.css_height, ratio);
    // The safe area's edges, each rounded to the device pixel, as the
    // browser places them.
    std::int64_t left = device_pixels(inset(viewport.safe_left), ratio);
    std::int64_t top = device_pixels(inset(viewport.safe_top), ratio);
    std::int64_t right = width - device_pixels(inset(viewport.safe_right), ratio);
    std::int64_t bottom = height - device_pixels(inset(viewport.safe_bottom), ratio);
    if (right <= left || bottom <= top) {
        left = top = 0;
        right = width;
        bottom = height;
    }
    const PixelRect fitted = fit_picture_shape(static_cast<int>(right - left),
                                               static_cast<int>(bottom - top), ShapeRounding::down);
    CanvasLayout layout;
    if (fitted.empty()) {
        // No viewport yet: still a 1x1 picture, at the top left.
        layout.width = layout.height = 1;
    } else {
        layout.x = static_cast<int>(left) + fitted.x;
        layout.y = static_cast<int>(top) + fitted.y;
        layout.width = fitted.width;
        layout.height = fitted.height;
    }
    layout.canvas_width = layout.width;
    layout.canvas_height = layout.height;
    const double pixels = double(layout.width) * double(layout.height);
    const double most = double(std::max<std::int64_t>(1, most_canvas_pixels));
    if (pixels > most) {
        // The same shape at the pixels allowed, each side at least 1.
        const double shrink = std::sqrt(most / pixels);
        layout.canvas_width = std::max(1, static_cast<int>(layout.width * shrink));
        layout.canvas_height = std::max(1, static_cast<int>(layout.height * shrink));
    }
    layout.unfiltered = ratio != 1.0 && layout.canvas_width == layout.width &&
                        layout.canvas_height == layout.height;
    layout.css_x = layout.x / ratio;
    layout.css_y = layout.y / ratio;
    layout.css_width = layout.width / ratio;
    layout.css_height = layout.height / ratio;
    return layout;
}

}  // namespace browser
