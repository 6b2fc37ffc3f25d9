/*
 * Fixes a page at 320 by 200 pixels, 64000 in all.
 */
#pragma once

#include <cstddef>

inline constexpr int SCREEN_WIDTH = 320;
inline constexpr int SCREEN_HEIGHT = 200;
inline constexpr std::size_t PAGE_PIXELS = std::size_t{SCREEN_WIDTH} * SCREEN_HEIGHT;
