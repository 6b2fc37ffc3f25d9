#include "platform/core/picture_layout.h"

#include <algorithm>
#include <cstdint>

#include "platform/core/picture.h"

namespace {

// The whole number nearest to `size` / `source`, at least 1 and at most what
// keeps `source` x factor within `max_side`.
int whole_factor(std::int64_t size, std::int64_t source, int max_side) {
    std::int64_t factor = std::max<std::int64_t>(1, (2 * size + source) / (2 * source));
    if (max_side > 0)
        factor = std::min<std::int64_t>(factor, std::max<std::int64_t>(1, max_side / source));
    return static_cast<int>(factor);
}

}  // namespace

PictureLayout fit_picture(int output_width, int output_height, int max_texture_side) {
    PictureLayout layout;
    layout.picture = fit_picture_shape(output_width, output_height, ShapeRounding::down);
    layout.whole_factor_x = whole_factor(layout.picture.width, SCREEN_WIDTH, max_texture_side);
    layout.whole_factor_y = whole_factor(layout.picture.height, SCREEN_HEIGHT, max_texture_side);
    return layout;
}
