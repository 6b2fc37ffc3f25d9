/*
 * Does x87 extended arithmetic, comparison and conversion with integer operations alone. An
 * operation first turns its operands' raw bits into a kind, sign, exponent and significand through
 * unpack, answers the NaN, infinity and zero cases, and only then computes on the finite values. A
 * finite value is significand * 2^(exponent - 63) with the significand's top bit set, and the add,
 * divide, square root and comparison code relies on that bit. Arithmetic results are formed in 128
 * bits and reach round_to_extended once, so that nothing is rounded twice.
 */
#include "numerics/soft_extended.h"

#include <bit>
#include <cstdint>
#include <utility>

#include "numerics/extended_bits.h"
#include "numerics/wide_int.h"

using extended::detail::DEFAULT_NAN;
using extended::detail::divide;
using extended::detail::EXPONENT_BIAS;
using extended::detail::ExtendedBits;
using extended::detail::infinity_bits;
using extended::detail::INTEGER_BIT;
using extended::detail::is_true_nan;
using extended::detail::Kind;
using extended::detail::multiply;
using extended::detail::quiet;
using extended::detail::QUIET_BIT;
using extended::detail::round_to_extended;
using extended::detail::SIGN_BIT;
using extended::detail::U128;
using extended::detail::unpack;
using extended::detail::Unpacked;
using extended::detail::zero_bits;

namespace {

ExtendedBits bits_of(SoftExtended e) {
    return {e.sign_exponent(), e.significand()};
}

SoftExtended of_bits(ExtendedBits b) {
    return SoftExtended::from_bits(b.sign_exponent, b.significand);
}

// Packs a finite value from its unpacked parts rather than from the original operand, so a sign
// changed after unpacking is kept: in add, 0 - y comes out as -y.
SoftExtended of_unpacked_finite(const Unpacked& u) {
    return of_bits(round_to_extended(u.negative, u.exponent, u.significand));
}

// The NaN an operation gives when an operand is not a number: the operand
// made quiet, the one with the larger significand of two; unsupported
// encodings alone give the hardware's default NaN.
SoftExtended nan_result(ExtendedBits a, ExtendedBits b) {
    const bool a_nan = is_true_nan(a), b_nan = is_true_nan(b);
    ExtendedBits chosen = DEFAULT_NAN;
    // The quiet bit is set on both sides before comparing, so being quiet or signaling does not
    // affect the choice; equal significands choose a.
    if (a_nan && b_nan) {
        chosen = (b.significand | QUIET_BIT) > (a.significand | QUIET_BIT) ? b : a;
    } else if (a_nan) {
        chosen = a;
    } else if (b_nan) {
        chosen = b;
    }
    return of_bits(quiet(chosen));
}

// Exact, since 64 bits hold any magnitude. For 5 the shift is 61, which gives exponent 2 and a
// significand with its top bit set. Zero is handled first because it has no top bit to normalise
// and would ask for a shift by 64; its sign is kept, which rint needs for results of -0.
SoftExtended from_magnitude(bool negative, std::uint64_t magnitude) {
    if (magnitude == 0) return of_bits(zero_bits(negative));
    const int shift = std::countl_zero(magnitude);
    return of_bits(round_to_extended(negative, 63 - shift, magnitude << shift));
}

// Rounds to an IEEE binary format with MANT stored fraction bits and EXP_BITS
// exponent bits, returning its bits.
template <int MANT, int EXP_BITS>
std::uint64_t to_ieee_bits(SoftExtended x) {
    constexpr int bias = (1 << (EXP_BITS - 1)) - 1;
    constexpr int max_biased = (1 << EXP_BITS) - 1;
    constexpr std::uint64_t infinity = std::uint64_t{max_biased} << MANT;
    const Unpacked u = unpack(bits_of(x));
    const std::uint64_t sign = u.negative ? std::uint64_t{1} << (MANT + EXP_BITS) : 0;
    switch (u.kind) {
        case Kind::nan: {
            // An encoding that unpack classes as NaN but is_true_nan rejects takes the default
            // NaN's payload and a set sign. The left shift drops the explicit integer bit, and the
            // right shift keeps the top MANT fraction bits.
            const std::uint64_t payload =
                is_true_nan(bits_of(x)) ? x.significand() : DEFAULT_NAN.significand;
            const std::uint64_t fraction = (payload << 1) >> (64 - MANT);
            const bool negative = is_true_nan(bits_of(x)) ? u.negative : true;
            const std::uint64_t nan_sign = negative ? std::uint64_t{1} << (MANT + EXP_BITS) : 0;
            return nan_sign | infinity | fraction | (std::uint64_t{1} << (MANT - 1));
        }
        case Kind::infinity:
            return sign | infinity;
        case Kind::zero:
            return sign;
        case Kind::finite:
            break;
    }
    const int biased = u.exponent + bias;
    if (biased >= max_biased) return sign | infinity;
    // A normal result keeps MANT + 1 bits, the integer bit included. Below the normal range the
    // exponent is pinned at its minimum, so each missing power of two costs one more bit.
    int shift = 63 - MANT;
    if (biased <= 0) shift += 1 - biased;
    if (shift > 64) return sign;  // below half the smallest subnormal
    const std::uint64_t sig = u.significand;
    // A shift by 64 would be undefined, so that case is written out. For float it means exponent
    // -150: exactly 2^-150 is a tie and goes to 0, and anything above it in that binade rounds up
    // to the smallest subnormal.
    std::uint64_t q = shift == 64 ? 0 : sig >> shift;
    const bool half = ((sig >> (shift - 1)) & 1) != 0;
    const bool below = (sig & ((std::uint64_t{1} << (shift - 1)) - 1)) != 0;
    if (half && (below || (q & 1) != 0)) ++q;
    // q still holds the integer bit, which adds the 1 taken from the exponent: 1.0f is (126 << 23)
    // + 0x800000 = 0x3f800000. A carry out of the fraction likewise moves into the exponent, so a
    // subnormal can become the smallest normal and the largest finite value infinity.
    std::uint64_t bits = biased >= 1 ? (std::uint64_t(biased - 1) << MANT) + q : q;
    if (bits >= infinity) bits = infinity;
    return sign | bits;
}

// Truncates toward zero to a signed integer of the given width; out of range
// gives the most negative value, as the hardware's conversion does.
template <int BITS>
std::int64_t truncate_to_integer(SoftExtended x) {
    constexpr std::uint64_t limit = std::uint64_t{1} << (BITS - 1);
    // Built from limit - 1 because limit itself does not fit in int64_t when BITS is 64.
    constexpr std::int64_t indefinite = -static_cast<std::int64_t>(limit - 1) - 1;
    const Unpacked u = unpack(bits_of(x));
    if (u.kind == Kind::zero) return 0;
    if (u.kind != Kind::finite) return indefinite;
    if (u.exponent < 0) return 0;
    if (u.exponent >= 64) return indefinite;
    // The exponent is 0..63 here, so the shift is valid and drops just the fraction. For -2.75 the
    // exponent is 1, the shift by 62 leaves 2, and the result is -2.
    const std::uint64_t magnitude = u.significand >> (63 - u.exponent);
    if (u.negative) {
        if (magnitude > limit) return indefinite;
        // A magnitude equal to limit is in range for a negative value, and the answer is the same
        // number as indefinite; negating it as int64_t would overflow for 64 bits.
        return magnitude == limit ? indefinite : -static_cast<std::int64_t>(magnitude);
    }
    return magnitude >= limit ? indefinite : static_cast<std::int64_t>(magnitude);
}

// Three-way comparison: -1, 0 or 1, or 2 when unordered.
int compare(SoftExtended x, SoftExtended y) {
    const Unpacked a = unpack(bits_of(x));
    const Unpacked b = unpack(bits_of(y));
    if (a.kind == Kind::nan || b.kind == Kind::nan) return 2;
    // Zeros are settled before signs are compared, so -0 equals +0 and a zero's sign never decides
    // an ordering.
    if (a.kind == Kind::zero && b.kind == Kind::zero) return 0;
    if (a.kind == Kind::zero) return b.negative ? 1 : -1;
    if (b.kind == Kind::zero) return a.negative ? -1 : 1;
    if (a.negative != b.negative) return a.negative ? -1 : 1;
    // Infinity ranks above the exponent of any finite value. Exponents can be compared before
    // significands only because the significands are normalised.
    const auto rank = [](const Unpacked& v) {
        return v.kind == Kind::infinity ? std::int32_t{1} << 30 : v.exponent;
    };
    int magnitude = 0;
    if (rank(a) != rank(b)) {
        magnitude = rank(a) < rank(b) ? -1 : 1;
    } else if (a.significand != b.significand) {
        magnitude = a.significand < b.significand ? -1 : 1;
    }
    // The order of magnitudes is reversed for two negative values: -3 against -2 has magnitude 1
    // and returns -1.
    return a.negative ? -magnitude : magnitude;
}

// floor(sqrt(n)), a bit at a time.
std::uint64_t integer_sqrt(std::uint64_t n) {
    std::uint64_t root = 0;
    // Bit runs over powers of four, starting at the largest one not above n. For n = 10 it is 4,
    // then 1: root becomes 4, then 3, with 1 left in n. For n = 0 it falls to 0 and the root is 0.
    std::uint64_t bit = std::uint64_t{1} << 62;
    while (bit > n) bit >>= 2;
    while (bit != 0) {
        if (n >= root + bit) {
            n -= root + bit;
            root = (root >> 1) + bit;
        } else {
            root >>= 1;
        }
        bit >>= 2;
    }
    return root;
}

// Serves both + and -. Subtraction flips the sign of y only after the NaN check, so a NaN operand
// passes through with its own sign.
SoftExtended add(SoftExtended x, SoftExtended y, bool negate_y) {
    Unpacked a = unpack(bits_of(x));
    Unpacked b = unpack(bits_of(y));
    if (a.kind == Kind::nan || b.kind == Kind::nan) return nan_result(bits_of(x), bits_of(y));
    if (negate_y) b.negative = !b.negative;
    if (a.kind == Kind::infinity) {
        if (b.kind == Kind::infinity && a.negative != b.negative) return of_bits(DEFAULT_NAN);
        return of_bits(infinity_bits(a.negative));
    }
    if (b.kind == Kind::infinity) return of_bits(infinity_bits(b.negative));
    if (a.kind == Kind::zero && b.kind == Kind::zero) {
        // A sum of zeros is -0 only when both are negative after the flip, so -0 - +0 gives -0 and
        // +0 - +0 gives +0.
        return of_bits(zero_bits(a.negative && b.negative));
    }
    if (a.kind == Kind::zero) return of_unpacked_finite(b);
    if (b.kind == Kind::zero) return of_unpacked_finite(a);

    // Put the larger magnitude in a. The alignment shift is then never negative, the difference
    // below cannot wrap, and the result takes the sign of a.
    if (a.exponent < b.exponent || (a.exponent == b.exponent && a.significand < b.significand)) {
        std::swap(a, b);
    }
    const U128 big{a.significand, 0};
    // The 64 empty low bits make alignment exact for exponent differences up to 64; beyond that,
    // lost bits survive only as the jammed lowest bit.
    const U128 small = shift_right_jam(U128{b.significand, 0}, a.exponent - b.exponent);
    std::int32_t exponent = a.exponent;
    U128 sum;
    if (a.negative == b.negative) {
        sum = big + small;
        // Unsigned wraparound shows the carry. For 1 + 1 both high words are 2^63 and the sum
        // wraps to 0; shifting right and restoring the top bit with the exponent raised gives 2.
        if (sum < big) {  // carried out of the top bit
            sum = shift_right_jam(sum, 1);
            sum.hi |= INTEGER_BIT;
            ++exponent;
        }
    } else {
        // With the operands two or more binades apart at most one bit of
        // normalisation is needed, so the jammed bit stays below the rounding
        // point and keeps the result odd, never on a tie by accident.
        sum = big - small;
        // Equal magnitudes of opposite sign give +0 whatever their order, as round-to-nearest
        // requires. Zero must also leave here because it cannot be normalised.
        if (is_zero(sum)) return of_bits(zero_bits(false));
        const int shift = leading_zeros(sum);
        sum = shift_left(sum, shift);
        exponent -= shift;
    }
    return of_bits(round_to_extended(a.negative, exponent, sum, false));
}

}  // namespace

// Widening is exact: the 23 fraction bits move to just below the integer bit, and the exponent is
// rebiased. A NaN keeps its fraction but is made quiet.
SoftExtended::SoftExtended(float value) {
    const std::uint32_t b = std::bit_cast<std::uint32_t>(value);
    const bool negative = (b >> 31) != 0;
    const int biased = static_cast<int>((b >> 23) & 0xff);
    const std::uint64_t fraction = b & 0x7fffff;
    const std::uint16_t sign = negative ? SIGN_BIT : 0;
    if (biased == 0xff) {
        *this = fraction == 0
                    ? of_bits(infinity_bits(negative))
                    : from_bits(sign | 0x7fff, INTEGER_BIT | QUIET_BIT | (fraction << 40));
    } else if (biased == 0) {
        if (fraction == 0) {
            *this = of_bits(zero_bits(negative));
        } else {
            // A subnormal is fraction * 2^-149, so its top bit weighs 2^(63 - shift - 149). A
            // fraction of 1 has shift 63 and gives exponent -149. It becomes a normal number in
            // the wider format.
            const int shift = std::countl_zero(fraction);
            *this = of_bits(round_to_extended(negative, -86 - shift, fraction << shift));
        }
    } else {
        *this = from_bits(static_cast<std::uint16_t>(sign | (biased - 127 + EXPONENT_BIAS)),
                          INTEGER_BIT | (fraction << 40));
    }
}

SoftExtended::SoftExtended(double value) {
    const std::uint64_t b = std::bit_cast<std::uint64_t>(value);
    const bool negative = (b >> 63) != 0;
    const int biased = static_cast<int>((b >> 52) & 0x7ff);
    const std::uint64_t fraction = b & ((std::uint64_t{1} << 52) - 1);
    const std::uint16_t sign = negative ? SIGN_BIT : 0;
    if (biased == 0x7ff) {
        *this = fraction == 0
                    ? of_bits(infinity_bits(negative))
                    : from_bits(sign | 0x7fff, INTEGER_BIT | QUIET_BIT | (fraction << 11));
    } else if (biased == 0) {
        if (fraction == 0) {
            *this = of_bits(zero_bits(negative));
        } else {
            // The same with a unit of 2^-1074: 63 - 1074 is -1011, and a fraction of 1 gives
            // exponent -1074.
            const int shift = std::countl_zero(fraction);
            *this = of_bits(round_to_extended(negative, -1011 - shift, fraction << shift));
        }
    } else {
        *this = from_bits(static_cast<std::uint16_t>(sign | (biased - 1023 + EXPONENT_BIAS)),
                          INTEGER_BIT | (fraction << 11));
    }
}

SoftExtended::SoftExtended(long long value) {
    // Negating in unsigned arithmetic gives 2^63 for the most negative value, where negating the
    // signed value would overflow.
    const std::uint64_t magnitude =
        value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    *this = from_magnitude(value < 0, magnitude);
}

SoftExtended::SoftExtended(unsigned long long value) {
    *this = from_magnitude(false, value);
}

bool SoftExtended::is_nan() const {
    return unpack(bits_of(*this)).kind == Kind::nan;
}
bool SoftExtended::is_infinite() const {
    return unpack(bits_of(*this)).kind == Kind::infinity;
}
bool SoftExtended::is_finite() const {
    const Kind kind = unpack(bits_of(*this)).kind;
    return kind == Kind::zero || kind == Kind::finite;
}

SoftExtended::operator float() const {
    return std::bit_cast<float>(static_cast<std::uint32_t>(to_ieee_bits<23, 8>(*this)));
}
SoftExtended::operator double() const {
    return std::bit_cast<double>(to_ieee_bits<52, 11>(*this));
}
SoftExtended::operator long long() const {
    return truncate_to_integer<64>(*this);
}
SoftExtended::operator int() const {
    return static_cast<int>(truncate_to_integer<32>(*this));
}

SoftExtended operator+(SoftExtended a, SoftExtended b) {
    return add(a, b, false);
}
SoftExtended operator-(SoftExtended a, SoftExtended b) {
    return add(a, b, true);
}

SoftExtended operator*(SoftExtended x, SoftExtended y) {
    const Unpacked a = unpack(bits_of(x));
    const Unpacked b = unpack(bits_of(y));
    if (a.kind == Kind::nan || b.kind == Kind::nan) return nan_result(bits_of(x), bits_of(y));
    const bool negative = a.negative != b.negative;
    if (a.kind == Kind::infinity || b.kind == Kind::infinity) {
        if (a.kind == Kind::zero || b.kind == Kind::zero) return of_bits(DEFAULT_NAN);
        return of_bits(infinity_bits(negative));
    }
    if (a.kind == Kind::zero || b.kind == Kind::zero) {
        return of_bits(zero_bits(negative));
    }
    U128 product = multiply(a.significand, b.significand);
    // Two significands of at least 2^63 multiply to at least 2^126, so the product's top bit is
    // bit 127 or 126. The exponent assumes 127, and one left shift corrects the other case: 1.5 *
    // 1.5 = 2.25 needs no shift, 1 * 1 does.
    std::int32_t exponent = a.exponent + b.exponent + 1;
    if ((product.hi & INTEGER_BIT) == 0) {
        product = shift_left(product, 1);
        --exponent;
    }
    return of_bits(round_to_extended(negative, exponent, product, false));
}

SoftExtended operator/(SoftExtended x, SoftExtended y) {
    const Unpacked a = unpack(bits_of(x));
    const Unpacked b = unpack(bits_of(y));
    if (a.kind == Kind::nan || b.kind == Kind::nan) return nan_result(bits_of(x), bits_of(y));
    const bool negative = a.negative != b.negative;
    if (a.kind == Kind::infinity) {
        if (b.kind == Kind::infinity) return of_bits(DEFAULT_NAN);
        return of_bits(infinity_bits(negative));
    }
    if (b.kind == Kind::infinity) return of_bits(zero_bits(negative));
    if (b.kind == Kind::zero) {
        if (a.kind == Kind::zero) return of_bits(DEFAULT_NAN);
        return of_bits(infinity_bits(negative));
    }
    if (a.kind == Kind::zero) return of_bits(zero_bits(negative));

    // 128 quotient bits from two 128-by-64 divisions; the last remainder says
    // whether anything is left below them.
    std::int32_t exponent = a.exponent - b.exponent;
    std::uint64_t hi = a.significand, lo = 0;
    // The high word must be below the divisor for the quotient to fit in 64 bits. Halving the
    // dividend ensures this, and in both cases the quotient's top bit is set. For 1 / 3 the
    // dividend is already smaller, so the exponent goes from -1 to -2.
    if (a.significand >= b.significand) {
        hi = a.significand >> 1;
        lo = a.significand << 63;
    } else {
        --exponent;
    }
    std::uint64_t remainder = 0;
    const std::uint64_t q1 = divide(hi, lo, b.significand, remainder);
    const std::uint64_t q0 = divide(remainder, 0, b.significand, remainder);
    return of_bits(round_to_extended(negative, exponent, U128{q1, q0}, remainder != 0));
}

bool operator==(SoftExtended a, SoftExtended b) {
    return compare(a, b) == 0;
}
bool operator<(SoftExtended a, SoftExtended b) {
    return compare(a, b) == -1;
}
// Cannot be written as !(b < a), which would be true for a NaN; compare's 2 has to give false
// here.
bool operator<=(SoftExtended a, SoftExtended b) {
    const int c = compare(a, b);
    return c == -1 || c == 0;
}

SoftExtended sqrt(SoftExtended x) {
    const Unpacked a = unpack(bits_of(x));
    switch (a.kind) {
        case Kind::nan:
            return nan_result(bits_of(x), bits_of(x));
        // The root of -0 is -0, so zero must be answered before the test for negative values.
        case Kind::zero:
            return of_bits(zero_bits(a.negative));
        case Kind::infinity:
            return a.negative ? of_bits(DEFAULT_NAN) : x;
        case Kind::finite:
            break;
    }
    if (a.negative) return of_bits(DEFAULT_NAN);

    // The radicand N = significand * 2^64 or 2^63, whichever leaves an even
    // exponent, so that its root q = floor(sqrt(N)) has exactly 64 bits. With
    // R = N - q^2, the root lies at or above q + 1/2 exactly when R > q (it is
    // never exactly there), and is exact when R = 0.
    const bool odd = (a.exponent % 2) != 0;
    const U128 n = odd ? U128{a.significand, 0} : U128{a.significand >> 1, a.significand << 63};
    // Both divisions are exact, also for negative exponents, so truncation toward zero plays no
    // part. For 4 the exponent 2 becomes 1 and the root is 2^63, which is 2.
    const std::int32_t exponent = odd ? (a.exponent - 1) / 2 : a.exponent / 2;
    // Newton's iteration from above: start past the root (the top word's
    // root plus one, times 2^32) and stop once it no longer falls.
    const std::uint64_t top_root = integer_sqrt(n.hi);
    // With a top root of 0xffffffff the usual start would be 2^64 and wrap to 0, so the largest
    // 64-bit value is used.
    std::uint64_t q = top_root >= 0xffffffffu ? ~std::uint64_t{0} : (top_root + 1) << 32;
    for (;;) {
        std::uint64_t unused = 0;
        const std::uint64_t quotient = divide(n.hi, n.lo, q, unused);
        // The average of q and quotient, rounded down, without forming their 65-bit sum: 7 and 5
        // give 3 + 2 + 1 = 6.
        const std::uint64_t next = (q >> 1) + (quotient >> 1) + (q & quotient & 1);
        if (next >= q) break;
        q = next;
    }
    const U128 remainder = n - multiply(q, q);
    const bool above_half = U128{0, q} < remainder;
    // The low word only tells the rounding where the true root lies beyond q: above half, below
    // half but not exact, or exact.
    const U128 mantissa{q, above_half ? INTEGER_BIT | 1 : (is_zero(remainder) ? 0 : 1)};
    return of_bits(round_to_extended(false, exponent, mantissa, false));
}

SoftExtended rint(SoftExtended x) {
    const Unpacked a = unpack(bits_of(x));
    switch (a.kind) {
        case Kind::nan:
            return nan_result(bits_of(x), bits_of(x));
        case Kind::zero:
        case Kind::infinity:
            return x;
        case Kind::finite:
            break;
    }
    if (a.exponent >= 63) return of_unpacked_finite(a);
    // A magnitude below one half rounds to zero and keeps its sign.
    if (a.exponent < -1) return of_bits(zero_bits(a.negative));
    const int fraction_bits = 63 - a.exponent;  // 1..64
    // With 64 fraction bits the value is in [0.5, 1) and the whole part is 0. For 2.5 there are
    // 62, whole is 2, half is set and below is clear, so the tie stays at 2, while 3.5 goes to 4.
    std::uint64_t whole = fraction_bits == 64 ? 0 : a.significand >> fraction_bits;
    const bool half = ((a.significand >> (fraction_bits - 1)) & 1) != 0;
    const bool below = (a.significand & ((std::uint64_t{1} << (fraction_bits - 1)) - 1)) != 0;
    if (half && (below || (whole & 1) != 0)) ++whole;
    return from_magnitude(a.negative, whole);
}
