/*
 * Bounds window sizes by plain arithmetic on widths and heights, each clamped independently of the
 * other, with no call to SDL.
 */
#include "platform/window/window_size_limit.h"

#include <algorithm>

namespace window {

WindowSize largest_useful_window(std::span<const PixelRect> display_bounds, WindowSize opening) {
    constexpr int BEYOND_ANY_DISPLAY = 8192;
    if (display_bounds.empty()) return {BEYOND_ANY_DISPLAY, BEYOND_ANY_DISPLAY};
    int left = display_bounds.front().x;
    int top = display_bounds.front().y;
    // Starts as an empty box at the first display's corner, which the loop widens: displays at x
    // -1280 and 0, 1280 and 1920 wide, span -1280 to 1920, so 3200.
    int right = left;
    int bottom = top;
    for (const auto& bounds : display_bounds) {
        left = std::min(left, bounds.x);
        top = std::min(top, bounds.y);
        right = std::max(right, bounds.x + bounds.width);
        bottom = std::max(bottom, bounds.y + bounds.height);
    }
    return {std::max(right - left, opening.width), std::max(bottom - top, opening.height)};
}

WindowSize least_window(WindowSize opened) {
    return within(LEAST_LEGIBLE, opened);
}

WindowSize within(WindowSize size, WindowSize largest) {
    return {std::min(size.width, largest.width), std::min(size.height, largest.height)};
}

}  // namespace window
