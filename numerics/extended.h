#pragma once

// The logic's extended type: every intermediate of its arithmetic is an
// Extended, every stored value a float. Extended has the x87 80-bit format's
// 64-bit significand and 15-bit exponent, and its operations round to nearest,
// ties to even, once each. Where long double is that format (x86-64) it is the
// hardware's; elsewhere (WebAssembly, where long double is binary128), and
// wherever SPINDLES_SOFT_EXTENDED is defined, it is SoftExtended, which gives
// the same bits. sin, cos and atan are this library's own on both, never the
// C library's, so they agree too.

#include <cfloat>
#include <cmath>
#include <limits>

#include "numerics/extended_math.h"
#include "numerics/soft_extended.h"

#if LDBL_MANT_DIG == 64 && !defined(SPINDLES_SOFT_EXTENDED)
using UntracedExtended = long double;
#else
using UntracedExtended = SoftExtended;
#endif

namespace extended {

// Exact (fabs, rint) or correctly rounded (sqrt) on both types; x87 gives the
// same for long double.
inline long double sqrt(long double x) {
    return std::sqrt(x);
}
inline long double fabs(long double x) {
    return std::fabs(x);
}
inline long double rint(long double x) {
    return std::rint(x);
}
inline SoftExtended sqrt(SoftExtended x) {
    return ::sqrt(x);
}
inline SoftExtended fabs(SoftExtended x) {
    return ::fabs(x);
}
inline SoftExtended rint(SoftExtended x) {
    return ::rint(x);
}

}  // namespace extended

// A test build traces every value the logic stores (numerics/traced_extended.h).
#if defined(SPINDLES_TRACED_EXTENDED)
#include "numerics/traced_extended.h"
using Extended = TracedExtended;
#else
using Extended = UntracedExtended;
#endif

static_assert(std::numeric_limits<float>::is_iec559 && std::numeric_limits<double>::is_iec559,
              "float and double must be IEEE 754 binary32 and binary64");
static_assert(std::numeric_limits<Extended>::digits == 64,
              "Extended must have the x87 format's 64-bit significand");
static_assert(std::numeric_limits<Extended>::max_exponent == 16384 &&
                  std::numeric_limits<Extended>::min_exponent == -16381,
              "Extended must have the x87 format's 15-bit exponent");

namespace extended {

// Exact conversions into Extended, for writing them without a narrowing
// brace or a conversion warning.
inline Extended from(float x) {
    return static_cast<Extended>(x);
}
inline Extended from(double x) {
    return static_cast<Extended>(x);
}
inline Extended from(int x) {
    return static_cast<Extended>(x);
}
inline Extended from(long long x) {
    return static_cast<Extended>(x);
}

}  // namespace extended
