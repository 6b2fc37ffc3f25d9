#pragma once

// The largest rectangle of the picture's 4:3 shape that fits an area of whole
// units (a window's pixels, a terminal's braille dots, an icon's pixels),
// centred.

struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool empty() const { return width <= 0 || height <= 0; }
};

// Where the fitted side goes when the exact shape ends between two units.
enum class ShapeRounding {
    // To the unit below: never past the exact shape. The window's and the
    // canvas's rule.
    down,
    // To the nearer unit, a half up: as near the shape as whole units come.
    // The terminal's dots' and the icons' rule.
    nearest,
};

// In an area of `width` x `height` units: empty (0x0) when either is below
// 1, else at least 1x1 and within the area, one side filling it. The spare
// units are split evenly, an odd one going to the right or below.
PixelRect fit_picture_shape(int width, int height, ShapeRounding rounding);
