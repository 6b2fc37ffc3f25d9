#pragma once

// The x87 80-bit extended format as plain integers: what the software type and
// the sine, cosine and arctangent share, so that both round the same way.
//
//   sign_exponent: bit 15 the sign, bits 0..14 the exponent biased by 16383;
//   significand:   64 bits with the integer bit explicit (bit 63).
//
//   exponent 1..32766, integer bit set    normal:   significand * 2^(e - 16383 - 63)
//   exponent 0                            denormal: significand * 2^(1 - 16383 - 63)
//                                         (a set integer bit there is a pseudo-denormal,
//                                         which the hardware reads the same way)
//   exponent 32767, significand 2^63      infinity
//   exponent 32767, anything else         NaN
//   exponent 1..32767, integer bit clear  unsupported: the hardware takes it as NaN

#include <cstdint>

#include "numerics/wide_int.h"

namespace extended::detail {

inline constexpr int EXPONENT_BIAS = 16383;
inline constexpr int MAX_BIASED_EXPONENT = 32767;
inline constexpr std::uint16_t SIGN_BIT = 0x8000;
inline constexpr std::uint64_t INTEGER_BIT = std::uint64_t{1} << 63;
inline constexpr std::uint64_t QUIET_BIT = std::uint64_t{1} << 62;

struct ExtendedBits {
    std::uint16_t sign_exponent = 0;
    std::uint64_t significand = 0;

    friend constexpr bool operator==(ExtendedBits, ExtendedBits) = default;
};

// The NaN that the hardware makes from an invalid operation ("indefinite").
inline constexpr ExtendedBits DEFAULT_NAN{0xffff, INTEGER_BIT | QUIET_BIT};

// Whether the encoding is a NaN that the hardware takes as it is: every
// exponent bit set, the integer bit set, and not infinity. Any other NaN
// encoding is unsupported.
constexpr bool is_true_nan(ExtendedBits b) {
    return (b.sign_exponent & 0x7fff) == 0x7fff && (b.significand & INTEGER_BIT) != 0 &&
           b.significand != INTEGER_BIT;
}

// The NaN that an operation gives for a NaN operand: the operand made quiet,
// or the default NaN for an unsupported encoding.
constexpr ExtendedBits quiet(ExtendedBits nan) {
    if (!is_true_nan(nan)) return DEFAULT_NAN;
    return {nan.sign_exponent, nan.significand | QUIET_BIT};
}

constexpr ExtendedBits infinity_bits(bool negative) {
    return {static_cast<std::uint16_t>(negative ? 0xffff : 0x7fff), INTEGER_BIT};
}
constexpr ExtendedBits zero_bits(bool negative) {
    return {static_cast<std::uint16_t>(negative ? SIGN_BIT : 0), 0};
}

enum class Kind { zero, finite, infinity, nan };

// A value taken apart: for a finite one, significand has its top bit set and
// the value is significand * 2^(exponent - 63).
struct Unpacked {
    bool negative = false;
    Kind kind = Kind::zero;
    std::int32_t exponent = 0;
    std::uint64_t significand = 0;
};

constexpr Unpacked unpack(ExtendedBits bits) {
    Unpacked u;
    u.negative = (bits.sign_exponent & SIGN_BIT) != 0;
    const int biased = bits.sign_exponent & 0x7fff;
    const std::uint64_t sig = bits.significand;
    if (biased == MAX_BIASED_EXPONENT) {
        u.kind = sig == INTEGER_BIT ? Kind::infinity : Kind::nan;
    } else if (biased == 0) {
        if (sig == 0) {
            u.kind = Kind::zero;
        } else {
            const int shift = std::countl_zero(sig);
            u.kind = Kind::finite;
            u.significand = sig << shift;
            u.exponent = 1 - EXPONENT_BIAS - shift;
        }
    } else if ((sig & INTEGER_BIT) == 0) {
        u.kind = Kind::nan;
    } else {
        u.kind = Kind::finite;
        u.significand = sig;
        u.exponent = biased - EXPONENT_BIAS;
    }
    return u;
}

// Rounds a value to the format, to nearest with ties to even, once: the value
// is (mantissa + fraction) * 2^(exponent - 127), where mantissa has its top bit
// set and fraction, below its last bit, is nonzero exactly when sticky is set.
// Overflow gives infinity; a result below the normal range is rounded to the
// denormal grid (2^-16445) directly, as the hardware does with underflow masked.
constexpr ExtendedBits round_to_extended(bool negative, std::int32_t exponent, U128 mantissa,
                                         bool sticky) {
    const std::uint16_t sign = negative ? SIGN_BIT : 0;
    std::int32_t biased = exponent + EXPONENT_BIAS;
    if (biased >= MAX_BIASED_EXPONENT) return infinity_bits(negative);
    if (biased <= 0) {
        const int shift = 1 - biased;
        mantissa = shift_right_jam(mantissa, shift > 200 ? 200 : shift);
        biased = 0;
    }
    std::uint64_t sig = mantissa.hi;
    const std::uint64_t rest = mantissa.lo;
    const bool half = (rest >> 63) != 0;
    const bool below = (rest << 1) != 0 || sticky;
    if (half && (below || (sig & 1) != 0)) {
        ++sig;
        if (sig == 0) {
            sig = INTEGER_BIT;
            ++biased;
            if (biased >= MAX_BIASED_EXPONENT) return infinity_bits(negative);
        } else if (biased == 0 && (sig & INTEGER_BIT) != 0) {
            biased = 1;  // rounded up out of the denormals
        }
    }
    if (sig == 0) return zero_bits(negative);
    return {static_cast<std::uint16_t>(sign | biased), sig};
}

// The finite nonzero value significand * 2^(exponent - 63) (significand's top
// bit set), rounded.
constexpr ExtendedBits round_to_extended(bool negative, std::int32_t exponent,
                                         std::uint64_t significand) {
    return round_to_extended(negative, exponent, U128{significand, 0}, false);
}

}  // namespace extended::detail
