#pragma once

#include <limits>

// Intermediate results are carried in the x87 80-bit format (64-bit
// significand). A target without it would silently round differently, so it
// must not build until an exact portable path exists.
static_assert(std::numeric_limits<long double>::digits == 64,
              "spindles needs long double in the 80-bit extended format (x86-64 with x87)");
static_assert(std::numeric_limits<float>::is_iec559 && std::numeric_limits<double>::is_iec559,
              "spindles needs IEEE 754 float and double");
