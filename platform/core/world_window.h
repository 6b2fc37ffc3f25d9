#pragma once

#include <optional>

struct Pixel {
    int column = 0;
    int row = 0;
    friend bool operator==(const Pixel&, const Pixel&) = default;
};

// The world window that maps world points onto the 320x200 screen, y upward.
struct WorldWindow {
    double x_min = 0, y_min = 0, x_max = 0, y_max = 0;
    double scale_x = 0, scale_y = 0;

    // The smaller of each pair becomes the min field. The caller has checked
    // that neither pair is equal.
    static WorldWindow from_corners(float x1, float y1, float x2, float y2);

    // The pixel a world point lands on, or nothing when it falls off screen.
    // Differences and products in extended precision, rounded ties-to-even.
    std::optional<Pixel> map(float x, float y) const;
};
