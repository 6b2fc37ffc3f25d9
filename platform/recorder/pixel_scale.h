#pragma once

#include <numeric>

#include "platform/core/picture.h"

namespace recorder {

// How many pixels of a recording each pixel of the page becomes: `across`
// wide and `down` tall, each the page pixel's colour, so that edges stay
// crisp.
struct PixelScale {
    int across = 1;
    int down = 1;

    int width() const { return SCREEN_WIDTH * across; }
    int height() const { return SCREEN_HEIGHT * down; }

    friend bool operator==(const PixelScale&, const PixelScale&) = default;
};

// The page as it is, its pixels 1.2 times as tall as wide (a viewer that
// reads the file's pixel aspect shows it right; a browser does not).
inline constexpr PixelScale PAGE_AS_IT_IS{1, 1};

// The picture at its 4:3 shape in square pixels: a page pixel becomes a
// block of whole pixels of the page pixel's own shape.
inline constexpr PixelScale FOUR_BY_THREE = [] {
    constexpr int wide = SCREEN_HEIGHT * PICTURE_SHAPE_WIDTH;
    constexpr int tall = SCREEN_WIDTH * PICTURE_SHAPE_HEIGHT;
    constexpr int common = std::gcd(wide, tall);
    return PixelScale{wide / common, tall / common};
}();

}  // namespace recorder
