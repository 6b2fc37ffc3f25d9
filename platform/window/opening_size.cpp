/*
 * Fits a new window into the space that is free on the display.
 */
#include "platform/window/opening_size.h"

#include <algorithm>

namespace window {

WindowSize opening_size(WindowSize usable, WindowSize preferred) {
    if (usable.width <= 0 || usable.height <= 0) return preferred;
    if (preferred.width <= usable.width && preferred.height <= usable.height) return preferred;
    // The picture's shape, 320x240 as it was shown.
    constexpr int ACROSS = 4;
    constexpr int DOWN = 3;
    // Usable 1000x600 gives min(600, 750) = 600, hence 800x600; a width of 1 would round the
    // height down to 0 without the max.
    const int height = std::max(1, std::min(usable.height, usable.width * DOWN / ACROSS));
    return {std::max(1, height * ACROSS / DOWN), height};
}

// A frame as large as the area leaves no side above 0, which opening_size takes as not known.
WindowSize room_inside_frame(WindowSize usable, FrameExtents frame) {
    return {usable.width - frame.left - frame.right, usable.height - frame.top - frame.bottom};
}

}  // namespace window
