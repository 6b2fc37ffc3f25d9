#include "platform/core/picture_layout.h"

#include <algorithm>
#include <cstdint>

#include "platform/core/picture.h"

namespace {

constexpr std::int64_t SHAPE_WIDTH = PICTURE_SHAPE_WIDTH;
constexpr std::int64_t SHAPE_HEIGHT = PICTURE_SHAPE_HEIGHT;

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
    if (output_width <= 0 || output_height <= 0) return layout;

    const std::int64_t width = output_width;
    const std::int64_t height = output_height;
    std::int64_t picture_width = width;
    std::int64_t picture_height = height;
    if (width * SHAPE_HEIGHT >= height * SHAPE_WIDTH) {
        picture_width = height * SHAPE_WIDTH / SHAPE_HEIGHT;  // bars left and right
    } else {
        picture_height = width * SHAPE_HEIGHT / SHAPE_WIDTH;  // bars above and below
    }
    // A window too small for a whole 4:3 pixel still shows one.
    picture_width = std::max<std::int64_t>(1, picture_width);
    picture_height = std::max<std::int64_t>(1, picture_height);

    layout.picture = {static_cast<int>((width - picture_width) / 2),
                      static_cast<int>((height - picture_height) / 2),
                      static_cast<int>(picture_width), static_cast<int>(picture_height)};
    layout.whole_factor_x = whole_factor(picture_width, SCREEN_WIDTH, max_texture_side);
    layout.whole_factor_y = whole_factor(picture_height, SCREEN_HEIGHT, max_texture_side);
    return layout;
}
