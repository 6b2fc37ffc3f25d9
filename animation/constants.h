#pragma once

#include <bit>
#include <cstdint>

// The value of pi in every formula of the animation: the single-precision
// value with this bit pattern, 3.14155936, which lies 3.33e-5 below pi. It is
// made from the bits so that no decimal literal can round it differently.
inline constexpr float PI_APPROX = std::bit_cast<float>(std::uint32_t{0x40490F4F});

inline constexpr float INITIAL_DELAY = 23;
// Half of the window's top y.
inline constexpr float MAX_HALF_WIDTH = 200;
inline constexpr float STEP_GAIN = 2;
inline constexpr float RAILS_PER_SIDE = 4;
inline constexpr float LAST_PAGE = 6;
inline constexpr int DOT_COLOUR = 9;  // light blue
