#pragma once

#include <cstdint>

#include "platform/core/picture_shape.h"

// Where the 320x200 picture goes on a screen of real pixels (a window, a
// browser's canvas), and how it is scaled there.
//
// The picture is shown at the 4:3 shape of the monitors it was made for (a
// pixel 1.2 times as tall as wide, 320x240 logical), as the largest 4:3
// rectangle that fits, its sides rounded down, centred; the rest stays black. It is first enlarged
// by whole factors with nearest-neighbour sampling, then brought to the exact size with linear
// filtering, so that every row is as tall as every other and an edge blurs by at most one output
// pixel.

struct PictureLayout {
    // In output pixels; at least 1x1 when the output is, empty when it is.
    PixelRect picture;
    // The first stage's nearest-neighbour enlargement, across and down.
    int whole_factor_x = 1;
    int whole_factor_y = 1;
};

// The whole number nearest to `size` / `source` (a half up), at least 1: the
// first stage's factor along an axis of `source` page pixels shown as `size`.
int nearest_whole_factor(std::int64_t size, int source);

// `output_width` x `output_height` in real pixels. `max_texture_side` bounds
// the first stage's texture (0: no bound); the factors shrink to fit it.
PictureLayout fit_picture(int output_width, int output_height, int max_texture_side);
