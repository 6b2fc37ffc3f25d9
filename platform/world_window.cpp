#include "platform/world_window.h"

#include <cmath>

#include "platform/screen_size.h"

WorldWindow WorldWindow::from_corners(float x1, float y1, float x2, float y2) {
    WorldWindow w;
    w.x_min = x1 < x2 ? x1 : x2;
    w.x_max = x1 < x2 ? x2 : x1;
    w.y_min = y1 < y2 ? y1 : y2;
    w.y_max = y1 < y2 ? y2 : y1;
    // The numerators are the last column and row index, not the counts.
    w.scale_x = (SCREEN_WIDTH - 1) / (w.x_max - w.x_min);
    w.scale_y = (SCREEN_HEIGHT - 1) / (w.y_max - w.y_min);
    return w;
}

std::optional<Pixel> WorldWindow::map(float x, float y) const {
    // Double precision is not enough here: at x = 300 the extended product
    // lies just below 159.5, the double one rounds to exactly 159.5.
    const long double column = std::nearbyint((static_cast<long double>(x) - x_min) * scale_x);
    const long double row = -std::nearbyint((static_cast<long double>(y) - y_max) * scale_y);
    // Written so that a NaN falls off screen too.
    if (!(column >= 0 && column <= SCREEN_WIDTH - 1 && row >= 0 && row <= SCREEN_HEIGHT - 1)) {
        return std::nullopt;
    }
    return Pixel{static_cast<int>(column), static_cast<int>(row)};
}
