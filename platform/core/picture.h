#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

inline constexpr int SCREEN_WIDTH = 320;
inline constexpr int SCREEN_HEIGHT = 200;
inline constexpr std::size_t PAGE_PIXELS = std::size_t{SCREEN_WIDTH} * SCREEN_HEIGHT;

// One 320x200 picture of colour attributes 0 to 15, row 0 at the top.
using Page = std::array<std::uint8_t, PAGE_PIXELS>;

// The shape the picture is shown at: that of the 4:3 monitors it was made
// for, so each pixel is 1.2 times as tall as it is wide (320x240 logical).
inline constexpr int PICTURE_SHAPE_WIDTH = 4;
inline constexpr int PICTURE_SHAPE_HEIGHT = 3;
