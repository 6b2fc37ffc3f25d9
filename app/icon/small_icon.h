#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/picture.h"
#include "platform/core/world_window.h"

namespace icon {

// Below this size the picture's dots merge into one blob: a small icon is a
// drawing made for its size instead (small_icon_pixels).
inline constexpr int SMALLEST_PICTURE_ICON = 32;

// A dot of the finished drawing: the pixel its plot set, its colour, and its
// rail, the place of its plot in its cross-section (0 to 3 from the axis out
// on the right of the heading, 4 to 7 on the left).
struct RailDot {
    Pixel pixel;
    std::uint8_t colour;
    int rail;
};

// Every dot of the whole drawing, in the order plotted: the program run in
// memory, without keys, until playback has begun.
std::vector<RailDot> drawing_dots();

// The drawing as an opaque square icon of `size` x `size` pixels, RGBA row by
// row from the top, for sizes below SMALLEST_PICTURE_ICON: the square middle
// of the picture at its 4:3 shape, where the rails fan out from the point all
// four spindles share, and of each cross-section's rails only the axis and the
// outermost ones, their dots at least one pixel apart along each rail. So it
// keeps what the picture is at a glance: a bright core, and dotted rays to
// every edge.
std::vector<std::uint8_t> small_icon_pixels(const std::vector<RailDot>& dots, int size);

}  // namespace icon
