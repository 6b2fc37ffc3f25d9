#include "platform/core/world_window.h"

#include "numerics/extended.h"
#include "platform/core/picture.h"

WorldWindow WorldWindow::from_corners(float x1, float y1, float x2, float y2) {
    WorldWindow w;
    // Exact: every float is a double.
    w.x_min = static_cast<double>(x1 < x2 ? x1 : x2);
    w.x_max = static_cast<double>(x1 < x2 ? x2 : x1);
    w.y_min = static_cast<double>(y1 < y2 ? y1 : y2);
    w.y_max = static_cast<double>(y1 < y2 ? y2 : y1);
    // The numerators are the last column and row index, not the counts.
    w.scale_x = (SCREEN_WIDTH - 1) / (w.x_max - w.x_min);
    w.scale_y = (SCREEN_HEIGHT - 1) / (w.y_max - w.y_min);
    return w;
}

std::optional<Pixel> WorldWindow::map(float x, float y) const {
    // Double precision is not enough here: at x = 300 the extended product
    // lies just below 159.5, the double one rounds to exactly 159.5.
    //
    // rint gives the same value as nearbyint in every rounding mode (the
    // program never leaves round-to-nearest, ties-to-even); it differs only in
    // that it may raise the inexact flag, which nothing reads. It compiles to
    // one frndint, where the library's nearbyint saves and restores the whole
    // floating-point environment around it, which was most of the drawing's
    // time beyond its page copies.
    using extended::from;
    const Extended column = extended::rint((from(x) - from(x_min)) * from(scale_x));
    const Extended row = -extended::rint((from(y) - from(y_max)) * from(scale_y));
    // Written so that a NaN falls off screen too.
    if (!(column >= 0 && column <= SCREEN_WIDTH - 1 && row >= 0 && row <= SCREEN_HEIGHT - 1)) {
        return std::nullopt;
    }
    // Both are whole numbers within int range here, so going through double
    // is exact; it converts with SSE instead of switching the x87 rounding
    // mode to truncation and back twice.
    return Pixel{static_cast<int>(static_cast<double>(column)),
                 static_cast<int>(static_cast<double>(row))};
}
