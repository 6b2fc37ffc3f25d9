#include "platform/core/picture_shape.h"

#include <algorithm>
#include <cstdint>

#include "platform/core/picture.h"

namespace {

constexpr std::int64_t SHAPE_WIDTH = PICTURE_SHAPE_WIDTH;
constexpr std::int64_t SHAPE_HEIGHT = PICTURE_SHAPE_HEIGHT;

std::int64_t divided(std::int64_t numerator, std::int64_t denominator, ShapeRounding rounding) {
    if (rounding == ShapeRounding::down) return numerator / denominator;
    return (2 * numerator + denominator) / (2 * denominator);
}

}  // namespace

PixelRect fit_picture_shape(int width, int height, ShapeRounding rounding) {
    if (width <= 0 || height <= 0) return {};
    // In 64 bits, so that no area an int can name overflows.
    const std::int64_t area_width = width;
    const std::int64_t area_height = height;
    std::int64_t fitted_width = area_width;
    std::int64_t fitted_height = area_height;
    if (area_width * SHAPE_HEIGHT >= area_height * SHAPE_WIDTH) {
        fitted_width = divided(area_height * SHAPE_WIDTH, SHAPE_HEIGHT, rounding);  // bars beside
    } else {
        fitted_height = divided(area_width * SHAPE_HEIGHT, SHAPE_WIDTH, rounding);  // bars above
    }
    // An area too small for a whole unit of the shape still shows one.
    fitted_width = std::clamp<std::int64_t>(fitted_width, 1, area_width);
    fitted_height = std::clamp<std::int64_t>(fitted_height, 1, area_height);
    return {static_cast<int>((area_width - fitted_width) / 2),
            static_cast<int>((area_height - fitted_height) / 2), static_cast<int>(fitted_width),
            static_cast<int>(fitted_height)};
}
