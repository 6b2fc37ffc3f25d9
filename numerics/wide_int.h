#pragma once

// Unsigned integers wider than 64 bits, from 64-bit words alone: no __int128
// and no floating point, so that the same code runs on every target, a
// 32-bit WebAssembly one included.

#include <bit>
#include <cstdint>

namespace extended::detail {

struct U128 {
    std::uint64_t hi = 0;
    std::uint64_t lo = 0;

    friend constexpr bool operator==(U128, U128) = default;
};

constexpr bool is_zero(U128 a) {
    return (a.hi | a.lo) == 0;
}

constexpr bool operator<(U128 a, U128 b) {
    return a.hi < b.hi || (a.hi == b.hi && a.lo < b.lo);
}

// Both modulo 2^128.
constexpr U128 operator+(U128 a, U128 b) {
    const std::uint64_t lo = a.lo + b.lo;
    return {a.hi + b.hi + (lo < a.lo ? 1u : 0u), lo};
}
constexpr U128 operator-(U128 a, U128 b) {
    return {a.hi - b.hi - (a.lo < b.lo ? 1u : 0u), a.lo - b.lo};
}

// Shifts by any count; bits shifted out are lost.
constexpr U128 shift_left(U128 a, int n) {
    if (n <= 0) return a;
    if (n >= 128) return {};
    if (n >= 64) return {a.lo << (n - 64), 0};
    return {(a.hi << n) | (a.lo >> (64 - n)), a.lo << n};
}
constexpr U128 shift_right(U128 a, int n) {
    if (n <= 0) return a;
    if (n >= 128) return {};
    if (n >= 64) return {0, a.hi >> (n - 64)};
    return {a.hi >> n, (a.lo >> n) | (a.hi << (64 - n))};
}
// Shifts right and ORs every bit shifted out into bit 0, so that a value that
// was not exact stays visibly inexact for rounding.
constexpr U128 shift_right_jam(U128 a, int n) {
    if (n <= 0) return a;
    const U128 kept = shift_right(a, n);
    const bool lost = !(shift_left(kept, n) == a) || n >= 128;
    return {kept.hi, kept.lo | ((lost && !is_zero(a)) ? 1u : 0u)};
}

constexpr int leading_zeros(U128 a) {
    return a.hi != 0 ? std::countl_zero(a.hi) : 64 + std::countl_zero(a.lo);
}

// The full 128-bit product of two 64-bit words, from four 32-bit products.
constexpr U128 multiply(std::uint64_t a, std::uint64_t b) {
    const std::uint64_t a0 = a & 0xffffffffu, a1 = a >> 32;
    const std::uint64_t b0 = b & 0xffffffffu, b1 = b >> 32;
    const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    const std::uint64_t middle = (p00 >> 32) + (p01 & 0xffffffffu) + (p10 & 0xffffffffu);
    return {p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32), (middle << 32) | (p00 & 0xffffffffu)};
}

// A 256-bit value, least significant word first.
struct U256 {
    std::uint64_t w[4] = {0, 0, 0, 0};
};

constexpr U256 multiply(U128 a, U128 b) {
    const U128 ll = multiply(a.lo, b.lo), lh = multiply(a.lo, b.hi);
    const U128 hl = multiply(a.hi, b.lo), hh = multiply(a.hi, b.hi);
    U256 r;
    r.w[0] = ll.lo;
    // The middle words: ll.hi + lh + hl, carried into hh.
    U128 middle = U128{0, ll.hi} + U128{0, lh.lo} + U128{0, hl.lo};
    r.w[1] = middle.lo;
    U128 upper = U128{0, middle.hi} + U128{0, lh.hi} + U128{0, hl.hi} + U128{hh.hi, hh.lo};
    r.w[2] = upper.lo;
    r.w[3] = upper.hi;
    return r;
}

// floor(a * b / 2^128).
constexpr U128 multiply_high(U128 a, U128 b) {
    const U256 p = multiply(a, b);
    return {p.w[3], p.w[2]};
}

// Divides the 128-bit value (hi, lo) by d, where hi < d so that the quotient
// fits in 64 bits; returns the quotient and stores the remainder. The long
// division by 32-bit halves of Knuth's algorithm D.
constexpr std::uint64_t divide(std::uint64_t hi, std::uint64_t lo, std::uint64_t d,
                               std::uint64_t& remainder) {
    constexpr std::uint64_t base = std::uint64_t{1} << 32;
    const int s = std::countl_zero(d);
    d <<= s;
    const std::uint64_t d1 = d >> 32, d0 = d & 0xffffffffu;
    const std::uint64_t n32 = (hi << s) | (s == 0 ? 0 : lo >> (64 - s));
    const std::uint64_t n10 = lo << s;
    const std::uint64_t n1 = n10 >> 32, n0 = n10 & 0xffffffffu;

    std::uint64_t q1 = n32 / d1;
    std::uint64_t rhat = n32 - q1 * d1;
    while (q1 >= base || q1 * d0 > ((rhat << 32) | n1)) {
        --q1;
        rhat += d1;
        if (rhat >= base) break;
    }
    const std::uint64_t n21 = (n32 << 32) + n1 - q1 * d;

    std::uint64_t q0 = n21 / d1;
    rhat = n21 - q0 * d1;
    while (q0 >= base || q0 * d0 > ((rhat << 32) | n0)) {
        --q0;
        rhat += d1;
        if (rhat >= base) break;
    }
    remainder = ((n21 << 32) + n0 - q0 * d) >> s;
    return (q1 << 32) + q0;
}

// Divides the m-word value u by the n-word value v (both least significant
// word first, v's top word nonzero, m >= n) into the m - n + 1 words of q;
// returns whether the remainder is nonzero. Knuth's algorithm D on 32-bit
// digits. At most 8 words of u.
bool divide_words(const std::uint64_t* u, int m, const std::uint64_t* v, int n, std::uint64_t* q);

}  // namespace extended::detail
