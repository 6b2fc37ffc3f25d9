#pragma once

// SoftExtended: the x87 80-bit extended format (1 sign bit, 15-bit exponent,
// explicit 64-bit significand) in integer code alone, with the hardware's
// arithmetic at 64-bit precision: every operation rounded once to nearest,
// ties to even, over the whole exponent range with the hardware's denormals,
// signed zeros, infinities and NaNs. Its results are the bits that x87 gives
// (a NaN is a NaN; its payload may differ), on any target.

#include <cstdint>
#include <limits>
#include <type_traits>

class SoftExtended {
  public:
    constexpr SoftExtended() = default;  // +0

    // Exact conversions, implicit so that mixed arithmetic reads naturally.
    SoftExtended(float value);
    SoftExtended(double value);
    SoftExtended(int value) : SoftExtended(static_cast<long long>(value)) {}
    SoftExtended(long value) : SoftExtended(static_cast<long long>(value)) {}
    SoftExtended(long long value);
    SoftExtended(unsigned value) : SoftExtended(static_cast<unsigned long long>(value)) {}
    SoftExtended(unsigned long value) : SoftExtended(static_cast<unsigned long long>(value)) {}
    SoftExtended(unsigned long long value);

    // The raw format: bit 15 of sign_exponent is the sign, bits 0..14 the
    // biased exponent; the significand carries its integer bit (bit 63).
    static constexpr SoftExtended from_bits(std::uint16_t sign_exponent,
                                            std::uint64_t significand) {
        SoftExtended e;
        e.sign_exponent_ = sign_exponent;
        e.significand_ = significand;
        return e;
    }
    constexpr std::uint16_t sign_exponent() const { return sign_exponent_; }
    constexpr bool sign_bit() const { return (sign_exponent_ & 0x8000) != 0; }
    constexpr int biased_exponent() const { return sign_exponent_ & 0x7fff; }
    constexpr std::uint64_t significand() const { return significand_; }

    bool is_nan() const;
    bool is_infinite() const;
    bool is_finite() const;

    // Rounded once, to nearest with ties to even; too large gives infinity.
    explicit operator float() const;
    explicit operator double() const;
    // Truncated toward zero; out of range or NaN gives the hardware's
    // "integer indefinite", the most negative value.
    explicit operator long long() const;
    explicit operator int() const;

    friend SoftExtended operator+(SoftExtended a, SoftExtended b);
    friend SoftExtended operator-(SoftExtended a, SoftExtended b);
    friend SoftExtended operator*(SoftExtended a, SoftExtended b);
    friend SoftExtended operator/(SoftExtended a, SoftExtended b);
    constexpr SoftExtended operator-() const {
        return from_bits(static_cast<std::uint16_t>(sign_exponent_ ^ 0x8000), significand_);
    }
    constexpr SoftExtended operator+() const { return *this; }

    SoftExtended& operator+=(SoftExtended b) { return *this = *this + b; }
    SoftExtended& operator-=(SoftExtended b) { return *this = *this - b; }
    SoftExtended& operator*=(SoftExtended b) { return *this = *this * b; }
    SoftExtended& operator/=(SoftExtended b) { return *this = *this / b; }

    // IEEE comparisons: a NaN is unordered with everything, -0 == +0.
    friend bool operator==(SoftExtended a, SoftExtended b);
    friend bool operator!=(SoftExtended a, SoftExtended b) { return !(a == b); }
    friend bool operator<(SoftExtended a, SoftExtended b);
    friend bool operator<=(SoftExtended a, SoftExtended b);
    friend bool operator>(SoftExtended a, SoftExtended b) { return b < a; }
    friend bool operator>=(SoftExtended a, SoftExtended b) { return b <= a; }

  private:
    std::uint64_t significand_ = 0;
    std::uint16_t sign_exponent_ = 0;
};

static_assert(std::is_trivially_copyable_v<SoftExtended>);

// Beside the C library's, as they are for long double.
SoftExtended sqrt(SoftExtended x);  // rounded once
SoftExtended rint(SoftExtended x);  // to a whole number, ties to even
constexpr SoftExtended fabs(SoftExtended x) {
    return SoftExtended::from_bits(static_cast<std::uint16_t>(x.sign_exponent() & 0x7fff),
                                   x.significand());
}

template <>
struct std::numeric_limits<SoftExtended> {
    static constexpr bool is_specialized = true;
    static constexpr bool is_signed = true;
    static constexpr bool is_integer = false;
    static constexpr bool is_exact = false;
    static constexpr bool has_infinity = true;
    static constexpr bool has_quiet_NaN = true;
    static constexpr bool has_signaling_NaN = true;
    static constexpr bool has_denorm_loss = false;
    static constexpr bool is_iec559 = false;
    static constexpr bool is_bounded = true;
    static constexpr bool is_modulo = false;
    static constexpr bool traps = false;
    static constexpr bool tinyness_before = true;
    static constexpr std::float_round_style round_style = std::round_to_nearest;
    static constexpr int digits = 64;
    static constexpr int digits10 = 18;
    static constexpr int max_digits10 = 21;
    static constexpr int radix = 2;
    static constexpr int min_exponent = -16381;
    static constexpr int min_exponent10 = -4931;
    static constexpr int max_exponent = 16384;
    static constexpr int max_exponent10 = 4932;

    static constexpr SoftExtended min() { return SoftExtended::from_bits(0x0001, 1ull << 63); }
    static constexpr SoftExtended max() { return SoftExtended::from_bits(0x7ffe, ~0ull); }
    static constexpr SoftExtended lowest() { return SoftExtended::from_bits(0xfffe, ~0ull); }
    static constexpr SoftExtended epsilon() {
        return SoftExtended::from_bits(16383 - 63, 1ull << 63);
    }
    static constexpr SoftExtended round_error() {
        return SoftExtended::from_bits(16382, 1ull << 63);
    }
    static constexpr SoftExtended infinity() { return SoftExtended::from_bits(0x7fff, 1ull << 63); }
    static constexpr SoftExtended quiet_NaN() {
        return SoftExtended::from_bits(0x7fff, 3ull << 62);
    }
    static constexpr SoftExtended signaling_NaN() {
        return SoftExtended::from_bits(0x7fff, (1ull << 63) | 1);
    }
    static constexpr SoftExtended denorm_min() { return SoftExtended::from_bits(0, 1); }
};
