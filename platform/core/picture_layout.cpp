/*
 * Fits the 4:3 picture into an output area, then picks for each axis the whole-number enlargement
 * that comes before the filtered scaling to the exact size.
 */
#include "platform/core/picture_layout.h"

#include <algorithm>
#include <cstdint>

#include "platform/core/picture.h"

namespace {

// The nearest whole factor, at most what keeps `source` x factor within
// `max_side`.
int whole_factor(std::int64_t size, int source, int max_side) {
    std::int64_t factor = nearest_whole_factor(size, source);
    // A 1000x600 output gives an 800x600 picture with factors 3 and 3; a texture limit of 800
    // allows 800 / 320 = 2 across, so that factor drops to 2.
    if (max_side > 0)
        factor = std::min<std::int64_t>(factor, std::max<std::int64_t>(1, max_side / source));
    return static_cast<int>(factor);
}

}  // namespace

int nearest_whole_factor(std::int64_t size, int source) {
    const std::int64_t whole = source;
    return static_cast<int>(std::max<std::int64_t>(1, (2 * size + whole) / (2 * whole)));
}

PictureLayout fit_picture(int output_width, int output_height, int max_texture_side) {
    PictureLayout layout;
    layout.picture = fit_picture_shape(output_width, output_height, ShapeRounding::down);
    layout.whole_factor_x = whole_factor(layout.picture.width, SCREEN_WIDTH, max_texture_side);
    layout.whole_factor_y = whole_factor(layout.picture.height, SCREEN_HEIGHT, max_texture_side);
    return layout;
}
