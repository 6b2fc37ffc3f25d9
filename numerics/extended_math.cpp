// Sine, cosine and arctangent of the x87 extended format, in integer fixed
// point with about twice the format's precision, rounded once at the end.
//
// How the accuracy is obtained:
//
//  * Argument reduction (sin, cos): for |x| >= pi/4, x = sig * 2^e is
//    multiplied exactly, as integers, by a 384-bit window of a table of 2/pi
//    (16,896 bits, enough for the largest finite value). The window starts
//    where the bits before it would only add multiples of 4 quarter turns, so
//    the product holds the quadrant and at least 319 bits of the fraction of a
//    quarter turn, with an absolute error below 2^-255 from the bits after the
//    window. No extended value comes closer to a multiple of pi/2 than
//    2^-76.2 of a quarter turn (make_tables.py finds this bound over every
//    exponent from continued fractions), so at least 178 correct bits are left
//    after the worst cancellation. The leading 128 of them are multiplied by
//    pi/2 (128 bits, rounded): r, |r| <= pi/4, with a relative error below
//    2^-125.
//  * sin r = r * S(r^2) and cos r = C(r^2), with S and C the Taylor series of
//    sin r / r and cos r to 17 and 18 terms (the first term left out is below
//    2^-128 for |r| <= pi/4), summed by Horner's rule in unsigned Q1.127 fixed
//    point: every partial sum of these alternating series is positive. Each
//    step truncates by less than 2^-127; the coefficients are rounded to
//    2^-128; altogether S and C are within 2^-122 of the exact values, and a
//    tiny r is not lost since sin r is formed as r times S.
//  * atan x: for |x| > 1, atan x = pi/2 - atan(1/|x|), with 1/|x| in Q0.128.
//    For 1/128 <= y < 1, atan y = atan(j/64) + atan(t), t = (y - j/64) / (1 + y j/64),
//    |t| < 1/126, with atan(j/64) from a table rounded to 2^-129 and t from a
//    long division; atan t = t * A(t^2), A the series of atan t / t to 11
//    terms. For y < 1/128, atan y = y * A(y^2) directly, relative to y. The
//    error is below 2^-125 of pi/2 where |x| > 1 and below 2^-118 of the result
//    where 1/128 <= |x| <= 1.
//  * The 128-bit result is rounded once to the 64-bit significand, to
//    nearest, ties to even, denormals as x87 makes them. It is the correctly
//    rounded result except when the exact value lies within the error above
//    of a rounding boundary: for random arguments about one case in 2^58 for
//    sin and cos, one in 2^54 for atan.
//
// The tables come from numerics/make_tables.py.

#include "numerics/extended_math.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "numerics/extended_bits.h"
#include "numerics/extended_math_tables.h"
#include "numerics/wide_int.h"

namespace extended::detail {

namespace {

constexpr U128 operator|(U128 a, U128 b) {
    return {a.hi | b.hi, a.lo | b.lo};
}

// A positive value mantissa * 2^(exponent - 127), mantissa's top bit set.
struct Wide {
    std::int32_t exponent = 0;
    U128 mantissa;
};

constexpr ExtendedBits ONE{0x3fff, INTEGER_BIT};

// The top 128 bits of a 256-bit value after shifting it left by `shift`.
U128 top_after_shift(const U256& p, int shift) {
    const U128 high{p.w[3], p.w[2]};
    const U128 low{p.w[1], p.w[0]};
    return shift_left(high, shift) | shift_right(low, 128 - shift);
}

// w times s, s in Q1.127 and nonzero.
Wide scale(const Wide& w, U128 s) {
    const U256 p = multiply(w.mantissa, s);  // value p * 2^(exponent - 254)
    const int shift = p.w[3] != 0 ? std::countl_zero(p.w[3]) : 64 + std::countl_zero(p.w[2]);
    return {w.exponent + 1 - shift, top_after_shift(p, shift)};
}

Wide from_q0_128(U128 v) {
    const int shift = leading_zeros(v);
    return {-1 - shift, shift_left(v, shift)};
}
Wide from_q1_127(U128 v) {
    const int shift = leading_zeros(v);
    return {-shift, shift_left(v, shift)};
}

// floor(a * b / 2^127): a Q0.128 value times a Q1.127 one, in Q0.128.
U128 multiply_q0_q1(U128 a, U128 b) {
    return top_after_shift(multiply(a, b), 1);
}

// sum_k (-1)^k c[k] u^k by Horner's rule: u in Q0.128, the coefficients and
// the result in Q1.127. The coefficients fall fast enough that every partial
// sum is positive.
U128 alternating_series(U128 u, const U128* c, int terms) {
    U128 p = c[terms - 1];
    for (int k = terms - 2; k >= 0; --k) p = c[k] - multiply_high(u, p);
    return p;
}

// r^2 in Q0.128 for r = w < 1.
U128 square_q0_128(const Wide& w) {
    const U256 p = multiply(w.mantissa, w.mantissa);  // r^2 = p * 2^(2 exponent - 254)
    return shift_right(U128{p.w[3], p.w[2]}, -2 * w.exponent - 2);
}

// x = significand * 2^(exponent - 63) >= pi/4 as a number of quarter turns:
// its quadrant (modulo 4) and the rest r, |r| <= pi/4, in radians.
struct Reduced {
    unsigned quadrant = 0;
    bool negative = false;
    bool zero = false;
    Wide r;
};

constexpr int WINDOW_WORDS = 6;
constexpr int PRODUCT_WORDS = WINDOW_WORDS + 1;

// Bits [position, position + 64) of a little-endian word array, zero outside it.
std::uint64_t bits_at(const std::uint64_t* words, int count, int position) {
    const auto word = [&](int i) { return i >= 0 && i < count ? words[i] : std::uint64_t{0}; };
    const int index = position >= 0 ? position / 64 : -((-position + 63) / 64);
    const int offset = position - 64 * index;
    if (offset == 0) return word(index);
    return (word(index) >> offset) | (word(index + 1) << (64 - offset));
}

// Clears every bit from `bits` up of a little-endian word array.
void keep_low_bits(std::uint64_t* words, int count, int bits) {
    for (int i = 0; i < count; ++i) {
        const int low = 64 * i;
        if (low >= bits) {
            words[i] = 0;
        } else if (low + 64 > bits) {
            words[i] &= (std::uint64_t{1} << (bits - low)) - 1;
        }
    }
}

Reduced reduce(std::int32_t exponent, std::uint64_t significand) {
    const int e = exponent - 63;  // x = significand * 2^e, e >= -64
    // Words before j0 of 2/pi contribute significand * word * 2^(e - 64 (j + 1)),
    // multiples of 4 once e - 64 (j + 1) >= 2.
    const int j0 = e >= 2 ? (e - 2) / 64 : 0;
    std::uint64_t p[PRODUCT_WORDS] = {};
    std::uint64_t carry = 0;
    for (int i = 0; i < WINDOW_WORDS; ++i) {
        const U128 t =
            multiply(significand, tables::two_over_pi[j0 + WINDOW_WORDS - 1 - i]) + U128{0, carry};
        p[i] = t.lo;
        carry = t.hi;
    }
    p[WINDOW_WORDS] = carry;
    // x * 2/pi = p * 2^-fraction_bits, modulo 4.
    const int fraction_bits = 64 * WINDOW_WORDS + 64 * j0 - e;

    Reduced red;
    red.quadrant = static_cast<unsigned>(bits_at(p, PRODUCT_WORDS, fraction_bits) & 3);
    // Keep the fraction alone; past one half, take it from the next quadrant.
    keep_low_bits(p, PRODUCT_WORDS, fraction_bits);
    if ((bits_at(p, PRODUCT_WORDS, fraction_bits - 1) & 1) != 0) {
        red.quadrant += 1;
        red.negative = true;
        std::uint64_t add = 1;  // 2^fraction_bits - fraction: negate in two's complement
        for (int i = 0; i < PRODUCT_WORDS; ++i) {
            p[i] = ~p[i] + add;
            add = (add != 0 && p[i] == 0) ? 1 : 0;
        }
        keep_low_bits(p, PRODUCT_WORDS, fraction_bits);
    }
    int top = -1;  // the fraction's leading bit
    for (int i = PRODUCT_WORDS - 1; i >= 0 && top < 0; --i) {
        if (p[i] != 0) top = 64 * i + 63 - std::countl_zero(p[i]);
    }
    if (top < 0) {
        red.zero = true;
        return red;
    }
    const U128 fraction{bits_at(p, PRODUCT_WORDS, top - 63), bits_at(p, PRODUCT_WORDS, top - 127)};
    // fraction * 2^(top - 127 - fraction_bits) quarter turns, times pi/2.
    const U256 radians = multiply(fraction, tables::half_pi);
    const int shift = std::countl_zero(radians.w[3]);
    red.r = {top + 1 - fraction_bits - shift, top_after_shift(radians, shift)};
    return red;
}

ExtendedBits sin_or_cos(ExtendedBits x, bool cosine) {
    const Unpacked a = unpack(x);
    switch (a.kind) {
        case Kind::nan:
            return quiet(x);
        case Kind::infinity:
            return DEFAULT_NAN;
        case Kind::zero:
            return cosine ? ONE : x;
        case Kind::finite:
            break;
    }
    // |x| < pi/4 needs no reduction.
    Reduced red;
    if (a.exponent < -1 || (a.exponent == -1 && U128{a.significand, 0} < tables::half_pi)) {
        red.r = {a.exponent, U128{a.significand, 0}};
    } else {
        red = reduce(a.exponent, a.significand);
    }
    const unsigned n = red.quadrant & 3;
    const bool use_cosine = cosine == (n % 2 == 0);
    bool negative = cosine ? (n == 1 || n == 2) : (n >= 2);
    if (!use_cosine && red.negative) negative = !negative;
    if (!cosine && a.negative) negative = !negative;
    if (red.zero) return use_cosine ? ONE : zero_bits(negative);

    const U128 u = square_q0_128(red.r);
    const Wide result = use_cosine
                            ? from_q1_127(alternating_series(u, tables::cos_coefficients,
                                                             tables::COS_COEFFICIENTS_TERMS))
                            : scale(red.r, alternating_series(u, tables::sin_coefficients,
                                                              tables::SIN_COEFFICIENTS_TERMS));
    return round_to_extended(negative, result.exponent, result.mantissa, false);
}

// atan y in Q0.128 for y in Q0.128, y < 1.
U128 atan_fixed(U128 y) {
    constexpr std::uint64_t SMALL = std::uint64_t{1} << 57;  // 2^-7 in the top word
    if (y.hi < SMALL) {
        const U128 series = alternating_series(multiply_high(y, y), tables::atan_coefficients,
                                               tables::ATAN_COEFFICIENTS_TERMS);
        return multiply_q0_q1(y, series);
    }
    // The nearest j/64, j <= 63.
    const std::uint64_t j = y.hi >= ~std::uint64_t{0} - SMALL + 1
                                ? 63
                                : std::min<std::uint64_t>(63, (y.hi + SMALL) >> 58);
    const U128 c{j << 58, 0};
    const bool below = y < c;
    const U128 numerator = below ? c - y : y - c;
    // y j / 64, exact for an exact y: y's bits end no lower than 2^-70.
    const U128 low = multiply(y.lo, j), high = multiply(y.hi, j);
    const std::uint64_t w0 = low.lo;
    const std::uint64_t w1 = low.hi + high.lo;
    const std::uint64_t w2 = high.hi + (w1 < low.hi ? 1u : 0u);
    const U128 yc{(w2 << 58) | (w1 >> 6), (w1 << 58) | (w0 >> 6)};
    const U128 denominator = U128{INTEGER_BIT, 0} + shift_right(yc, 1);  // Q1.127, in [1, 2)
    // t = numerator / denominator in Q0.128: (numerator * 2^127) / denominator.
    const U128 n_high = shift_right(numerator, 1), n_low = shift_left(numerator, 127);
    const std::uint64_t dividend[4] = {n_low.lo, n_low.hi, n_high.lo, n_high.hi};
    const std::uint64_t divisor[2] = {denominator.lo, denominator.hi};
    std::uint64_t quotient[3] = {};
    divide_words(dividend, 4, divisor, 2, quotient);
    const U128 t{quotient[1], quotient[0]};
    const U128 series = alternating_series(multiply_high(t, t), tables::atan_coefficients,
                                           tables::ATAN_COEFFICIENTS_TERMS);
    const U128 atan_t = multiply_q0_q1(t, series);
    const U128 base = tables::atan_of_sixty_fourths[j];
    return below ? base - atan_t : base + atan_t;
}

}  // namespace

ExtendedBits sin_bits(ExtendedBits x) {
    return sin_or_cos(x, false);
}
ExtendedBits cos_bits(ExtendedBits x) {
    return sin_or_cos(x, true);
}

ExtendedBits atan_bits(ExtendedBits x) {
    const Unpacked a = unpack(x);
    switch (a.kind) {
        case Kind::nan:
            return quiet(x);
        case Kind::infinity:
            return round_to_extended(a.negative, 0, tables::half_pi, false);
        case Kind::zero:
            return x;
        case Kind::finite:
            break;
    }
    Wide result;
    if (a.exponent <= -8) {
        // |x| < 1/128: x * A(x^2), relative to x however small.
        const U128 square =
            shift_right(multiply(a.significand, a.significand), -2 * a.exponent - 2);
        const U128 series =
            alternating_series(square, tables::atan_coefficients, tables::ATAN_COEFFICIENTS_TERMS);
        result = scale({a.exponent, U128{a.significand, 0}}, series);
    } else if (a.exponent < 0) {
        result = from_q0_128(atan_fixed(shift_left(U128{0, a.significand}, a.exponent + 65)));
    } else if (a.exponent == 0 && a.significand == INTEGER_BIT) {
        result = {-1, tables::half_pi};  // atan 1 = pi/4
    } else {
        // |x| > 1: pi/2 - atan(1/|x|), 1/|x| = floor(2^(191 - exponent) / significand) * 2^-128.
        U128 reciprocal{};
        if (a.exponent < 128) {
            const int bit = 191 - a.exponent;  // 64..191
            std::uint64_t numerator[3] = {};
            numerator[bit / 64] = std::uint64_t{1} << (bit % 64);
            std::uint64_t remainder = 0;
            divide(0, numerator[2], a.significand, remainder);  // the quotient's top word is 0
            const std::uint64_t q1 = divide(remainder, numerator[1], a.significand, remainder);
            const std::uint64_t q0 = divide(remainder, numerator[0], a.significand, remainder);
            reciprocal = {q1, q0};
        }
        result = from_q1_127(tables::half_pi - shift_right(atan_fixed(reciprocal), 1));
    }
    return round_to_extended(a.negative, result.exponent, result.mantissa, false);
}

}  // namespace extended::detail
