#pragma once

// What the numerics suites share: the x87 long double and SoftExtended by
// their bits, a repeatable generator, and hex text for reports.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

#include "numerics/extended_math.h"
#include "numerics/soft_extended.h"

namespace numerics_test {

struct Bits {
    std::uint16_t sign_exponent = 0;
    std::uint64_t significand = 0;

    friend bool operator==(Bits, Bits) = default;
};

inline Bits bits_of(SoftExtended x) {
    return {x.sign_exponent(), x.significand()};
}
inline SoftExtended soft(Bits b) {
    return SoftExtended::from_bits(b.sign_exponent, b.significand);
}

#if LDBL_MANT_DIG == 64
// The hardware: long double is the x87 format (x86-64, i386).
inline constexpr bool HAVE_X87 = true;
using Hardware = long double;

// By the production conversion, which extended_bits_test.cpp holds against
// literal bit patterns.
inline Bits bits_of(long double x) {
    const extended::detail::ExtendedBits b = extended::detail::FormatOf<long double>::to_bits(x);
    return {b.sign_exponent, b.significand};
}
inline long double hard(Bits b) {
    return extended::detail::FormatOf<long double>::from_bits({b.sign_exponent, b.significand});
}
inline long double sqrt_of(long double x) {
    return std::sqrt(x);
}
inline long double rint_of(long double x) {
    return std::rint(x);
}
#else
// No x87 here (arm64's long double is binary128). The stand-in only keeps
// the hardware's half of each sweep compiling: a ReferenceSweep never runs it
// where HAVE_X87 is false, and every other use is guarded by HAVE_X87.
inline constexpr bool HAVE_X87 = false;
using Hardware = SoftExtended;

inline SoftExtended hard(Bits b) {
    return soft(b);
}
#endif

inline SoftExtended sqrt_of(SoftExtended x) {
    return sqrt(x);
}
inline SoftExtended rint_of(SoftExtended x) {
    return rint(x);
}

// A float's or double's bits, any NaN as one value (its payload is free).
inline std::uint64_t result_of(float x) {
    return std::isnan(x) ? 0x7fc00000u : std::bit_cast<std::uint32_t>(x);
}
inline std::uint64_t result_of(double x) {
    return std::isnan(x) ? 0x7ff8000000000000u : std::bit_cast<std::uint64_t>(x);
}

inline bool is_nan(Bits b) {
    return (b.sign_exponent & 0x7fff) == 0x7fff && b.significand != (std::uint64_t{1} << 63);
}

// Equal bits, or NaN on both sides (a NaN's sign and payload are free).
inline bool same_result(Bits a, Bits b) {
    return a == b || (is_nan(a) && is_nan(b));
}

inline std::string hex(Bits b) {
    char text[40];
    std::snprintf(text, sizeof text, "%04x:%016llx", b.sign_exponent,
                  static_cast<unsigned long long>(b.significand));
    return text;
}
#if LDBL_MANT_DIG == 64
inline std::string hex(long double x) {
    return hex(bits_of(x));
}
#endif
inline std::string hex(SoftExtended x) {
    return hex(bits_of(x));
}

// |a - b| in units of the last place, exactly when it is small (a and b in
// the same or adjacent binades), otherwise some large number.
inline unsigned long long ulp_distance(Bits a, Bits b) {
    if (a == b) return 0;
    const bool negative_a = (a.sign_exponent & 0x8000) != 0,
               negative_b = (b.sign_exponent & 0x8000) != 0;
    const int ea = a.sign_exponent & 0x7fff, eb = b.sign_exponent & 0x7fff;
    if (negative_a != negative_b) {
        return (a.significand == 0 && b.significand == 0) ? 0 : ~0ull;
    }
    // Map to a linear count: within one binade the significand steps by one;
    // a binade up starts where the one below ends (denormals share exponent 1's step).
    const auto linear = [](int e, std::uint64_t s, int base) -> unsigned long long {
        const int eff = e == 0 ? 1 : e;
        const std::uint64_t below_integer = e == 0 ? s : s - (std::uint64_t{1} << 63);
        return static_cast<unsigned long long>(eff - base) * (std::uint64_t{1} << 63) +
               below_integer;
    };
    const int base = std::min(ea == 0 ? 1 : ea, eb == 0 ? 1 : eb);
    if (std::max(ea == 0 ? 1 : ea, eb == 0 ? 1 : eb) - base > 1) return ~0ull;
    const unsigned long long la = linear(ea, a.significand, base),
                             lb = linear(eb, b.significand, base);
    return la > lb ? la - lb : lb - la;
}

// A repeatable 64-bit generator, so that a failure comes back on every run.
class Random {
  public:
    explicit Random(std::uint64_t stream) : engine_(stream) {}
    std::uint64_t bits() { return engine_(); }
    // Uniform in [low, high].
    long long between(long long low, long long high) {
        return low + static_cast<long long>(bits() % static_cast<std::uint64_t>(high - low + 1));
    }
    bool coin() { return (bits() & 1) != 0; }
    bool one_in(unsigned n) { return bits() % n == 0; }
    // A uniform double in [0, 1).
    double unit() { return static_cast<double>(bits() >> 11) * 0x1p-53; }

  private:
    std::mt19937_64 engine_;
};

inline Bits make(bool negative, int biased_exponent, std::uint64_t significand) {
    return {static_cast<std::uint16_t>((negative ? 0x8000 : 0) | biased_exponent), significand};
}

// The format's integer bit and exponent bias.
inline constexpr std::uint64_t INT_BIT = std::uint64_t{1} << 63;
inline constexpr int BIAS = 16383;

// A case's own random stream, from its name, so that adding a case moves no other.
inline std::uint64_t stream_of(const std::string& name) {
    std::uint64_t h = 1469598103934665603ull;
    for (const char c : name) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return h;
}

// Each value below draws its parts one statement at a time: the order in
// which a call's arguments are worked out is the compiler's choice, and
// GCC's differs between x86-64 and arm64, so draws written as arguments of
// one call would give each target other operands.

// A normal value: a random sign, a biased exponent in [low, high], a random
// significand.
inline Bits random_normal(Random& r, int low, int high) {
    const bool negative = r.coin();
    const int biased = static_cast<int>(r.between(low, high));
    return make(negative, biased, r.bits() | INT_BIT);
}

// A denormal (or zero) of random sign and width.
inline Bits random_denormal(Random& r) {
    const bool negative = r.coin();
    return make(negative, 0, r.bits() >> r.between(1, 63));
}

// Encodings that the hardware reads specially: pseudo-denormals (exponent 0
// with the integer bit) it takes at face value, the rest it refuses as NaN.
inline Bits unusual_encoding(Random& r) {
    const long long kind = r.between(0, 3);
    const bool negative = r.coin();
    switch (kind) {
        case 0:
            return make(negative, 0, r.bits() | INT_BIT);  // pseudo-denormal
        case 1: {
            const int biased = static_cast<int>(r.between(1, 0x7ffe));
            return make(negative, biased, r.bits() & ~INT_BIT);  // unnormal
        }
        case 2:
            return make(negative, 0x7fff, 0);  // pseudo-infinity
        default:
            return make(negative, 0x7fff, (r.bits() & ~INT_BIT) | 1);  // pseudo-NaN
    }
}

// Any encoding the hardware supports, the exponent uniform over its range.
inline Bits any_encoding(Random& r) {
    const int e = static_cast<int>(r.between(0, 0x7fff));
    std::uint64_t s = r.bits();
    if (e == 0) {
        s &= ~INT_BIT;
    } else if (e == 0x7fff) {
        s = r.coin() ? INT_BIT : s | INT_BIT;
    } else {
        s |= INT_BIT;
    }
    const bool negative = r.coin();
    return make(negative, e, s);
}

// The value m * 2^(lead - 63) with m's top bit set (lead the unbiased exponent
// of m's leading bit), as an encoding: normal, or denormal below the normal
// range when its bits fit there, else 0 when it cannot be exact.
inline Bits exact(bool negative, int lead, std::uint64_t m) {
    const int biased = lead + 16383;
    if (biased >= 1) return make(negative, biased, m);
    const int shift = 1 - biased;
    if (shift >= 64) return make(negative, 0, 0);
    return make(negative, 0, m >> shift);
}

// Any odd number with exactly `bits` bits (1..64).
inline std::uint64_t odd_with_bits(Random& random, int bits) {
    if (bits == 1) return 1;
    const std::uint64_t top = std::uint64_t{1} << (bits - 1);
    const std::uint64_t mask = bits == 64 ? ~std::uint64_t{0} : (top << 1) - 1;
    return (random.bits() & mask) | top | 1;
}

inline int bit_length(std::uint64_t v) {
    return 64 - std::countl_zero(v);
}

}  // namespace numerics_test
