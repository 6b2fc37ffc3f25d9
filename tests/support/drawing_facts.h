#pragma once

// What the whole drawing of the four spindles comes to, as tests,
// benchmarks and tools count it.

// Cross-sections of each spindle: three of length 600, one of 800.
inline constexpr long CROSS_SECTIONS_600 = 570;
inline constexpr long CROSS_SECTIONS_800 = 762;
// One page step, and one key poll, per cross-section.
inline constexpr long DRAWING_PAGE_STEPS = 3 * CROSS_SECTIONS_600 + CROSS_SECTIONS_800;
inline constexpr long DRAWING_POLLS = DRAWING_PAGE_STEPS;
// Four rails on each of two sides.
inline constexpr long PLOTS_PER_CROSS_SECTION = 2 * 4;
