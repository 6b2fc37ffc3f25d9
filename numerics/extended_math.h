#pragma once

// Sine, cosine and arctangent in the x87 extended format, giving the same bits
// for long double (where it is that format) and for SoftExtended, on every
// target.
//
// The functions are written once, in integer code over the format's bits (see
// extended_math.cpp): every type only hands its bits in and takes the result's
// bits back, both exact, so the two types agree by construction and no C
// library's sine or arctangent is involved.
//
// Accuracy: each result is the exact value rounded once to nearest (ties to
// even, x87 denormals below the normal range), up to an error below 2^-118 of
// the result before that rounding. A result can come out one unit in the last
// place away from the correctly rounded one only when the exact value lies
// within that distance of a rounding boundary.

#include <cfloat>
#include <cstring>

#include "numerics/extended_bits.h"
#include "numerics/soft_extended.h"

namespace extended {

namespace detail {

ExtendedBits sin_bits(ExtendedBits x);
ExtendedBits cos_bits(ExtendedBits x);
ExtendedBits atan_bits(ExtendedBits x);

// How a type hands over its bits: to_bits and from_bits are exact.
template <class T>
struct FormatOf;

template <>
struct FormatOf<SoftExtended> {
    static constexpr ExtendedBits to_bits(SoftExtended x) {
        return {x.sign_exponent(), x.significand()};
    }
    static constexpr SoftExtended from_bits(ExtendedBits b) {
        return SoftExtended::from_bits(b.sign_exponent, b.significand);
    }
};

#if LDBL_MANT_DIG == 64
// long double in memory: the significand in the low eight bytes, then sign
// and exponent (x86 is little-endian), then padding.
template <>
struct FormatOf<long double> {
    static ExtendedBits to_bits(long double x) {
        unsigned char bytes[sizeof(long double)];
        std::memcpy(bytes, &x, sizeof bytes);
        ExtendedBits b;
        std::memcpy(&b.significand, bytes, 8);
        std::memcpy(&b.sign_exponent, bytes + 8, 2);
        return b;
    }
    static long double from_bits(ExtendedBits b) {
        unsigned char bytes[sizeof(long double)] = {};
        std::memcpy(bytes, &b.significand, 8);
        std::memcpy(bytes + 8, &b.sign_exponent, 2);
        long double x;
        std::memcpy(&x, bytes, sizeof bytes);
        return x;
    }
};
#endif

// The one definition of each function for every type.
template <class T>
T sin_of(T x) {
    return FormatOf<T>::from_bits(sin_bits(FormatOf<T>::to_bits(x)));
}
template <class T>
T cos_of(T x) {
    return FormatOf<T>::from_bits(cos_bits(FormatOf<T>::to_bits(x)));
}
template <class T>
T atan_of(T x) {
    return FormatOf<T>::from_bits(atan_bits(FormatOf<T>::to_bits(x)));
}

}  // namespace detail

// sin(+-0) = +-0, cos(+-0) = 1; sin and cos of an infinity or a NaN are NaN.
// atan(+-0) = +-0, atan(+-inf) = +-pi/2 rounded; atan of a NaN is NaN.
inline SoftExtended sin(SoftExtended x) {
    return detail::sin_of(x);
}
inline SoftExtended cos(SoftExtended x) {
    return detail::cos_of(x);
}
inline SoftExtended atan(SoftExtended x) {
    return detail::atan_of(x);
}

#if LDBL_MANT_DIG == 64
inline long double sin(long double x) {
    return detail::sin_of(x);
}
inline long double cos(long double x) {
    return detail::cos_of(x);
}
inline long double atan(long double x) {
    return detail::atan_of(x);
}
#endif

}  // namespace extended
