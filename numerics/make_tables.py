#!/usr/bin/env python3
"""Writes numerics/extended_math_tables.h: the constants of extended_math.cpp.

Everything is computed here with Python's integers alone, so the table can be
made again anywhere:  python3 numerics/make_tables.py > numerics/extended_math_tables.h

  pi        by Machin's formula, pi = 16 atan(1/5) - 4 atan(1/239), to 17,400 bits;
  2/pi      its first TWO_OVER_PI_WORDS * 64 bits after the binary point, truncated;
  pi/2      rounded to nearest in unsigned Q1.127 (the value times 2^127);
  atan(j/64), j = 0..63, rounded to nearest in Q0.128, by Euler's series
            atan(x) = x/(1+x^2) * sum_k (2k)!!/(2k+1)!! * (x^2/(1+x^2))^k;
  1/(2k+1)!, 1/(2k)!, 1/(2k+1)   the series coefficients, rounded to nearest in Q1.127.

It also reports, on standard error, how close an extended value x >= pi/4 can
come to a multiple of pi/2, which the reduction's precision must cover: for
each exponent, the continued fraction of frac(2^e * 2/pi) bounds
min |m * 2^e * 2/pi - k| over all 64-bit m from below (no m below the next
convergent's denominator does better than the last convergent).
"""

import math
import sys

PI_BITS = 17400
TWO_OVER_PI_WORDS = 264
SIN_TERMS = 17   # sin r = r * sum_{k<17} (-1)^k r^2k / (2k+1)!
COS_TERMS = 18   # cos r =     sum_{k<18} (-1)^k r^2k / (2k)!
ATAN_TERMS = 11  # atan t = t * sum_{k<11} (-1)^k t^2k / (2k+1)
ATAN_TABLE = 64


def atan_inverse(n, bits):
    """atan(1/n) * 2^bits, truncated at every step (error below 2^-bits * terms)."""
    total = 0
    term = (1 << bits) // n
    k = 0
    n2 = n * n
    while term:
        total += term // (2 * k + 1) if k % 2 == 0 else -(term // (2 * k + 1))
        term //= n2
        k += 1
    return total


def pi_fixed(bits):
    guard = 64
    p = 16 * atan_inverse(5, bits + guard) - 4 * atan_inverse(239, bits + guard)
    return p >> guard


def atan_rational(num, den, bits):
    """atan(num/den) * 2^bits, rounded to nearest, for 0 <= num/den <= 1."""
    guard = 64
    b = bits + guard
    d2 = den * den + num * num
    term = (num * den << b) // d2  # x / (1 + x^2)
    total = 0
    k = 0
    while term:
        total += term
        k += 1
        term = term * (2 * k) * num * num // ((2 * k + 1) * d2)
    return (total + (1 << (guard - 1))) >> guard


def rounded_q1_127(numerator, denominator):
    """numerator/denominator * 2^127, rounded to nearest."""
    return ((numerator << 128) + denominator) // (2 * denominator)


def hex128(v):
    assert 0 <= v < 1 << 128
    return "{0x%016xu, 0x%016xu}" % (v >> 64, v & ((1 << 64) - 1))


def closest_approach(two_over_pi, bits):
    """log2 of the least distance of x * 2/pi to an integer, x = m * 2^e >= pi/4."""
    precision = 400
    worst = (0.0, None)
    for e in range(-64, 16321):  # x = m * 2^e, m in [2^63, 2^64)
        shift = bits - e - precision
        a = (two_over_pi >> shift) if shift >= 0 else (two_over_pi << -shift)
        a &= (1 << precision) - 1  # frac(2^e * 2/pi) * 2^precision
        num, den = a, 1 << precision
        p0, q0, p1, q1 = 0, 1, 1, 0
        best = None
        while den:
            t = num // den
            p0, q0, p1, q1 = p1, q1, t * p1 + p0, t * q1 + q0
            num, den = den, num - t * den
            if q1 >= 1 << 64:
                break
            d = abs(q1 * a - p1 * (1 << precision))
            if best is None or d < best:
                best = d
        if best:
            v = math.log2(best) - precision
            if v < worst[0]:
                worst = (v, e)
    return worst


def main():
    pi = pi_fixed(PI_BITS)  # pi * 2^PI_BITS
    words = TWO_OVER_PI_WORDS
    two_over_pi = (2 << (PI_BITS + 64 * words)) // pi
    assert two_over_pi >> (64 * words) == 0  # 2/pi < 1
    pio2 = (pi + (1 << (PI_BITS - 127))) >> (PI_BITS - 126)  # round(pi * 2^126)

    out = []
    out.append("// Made by numerics/make_tables.py; do not edit by hand.")
    out.append("// clang-format off")
    out.append("#pragma once")
    out.append("")
    out.append("#include \"numerics/wide_int.h\"")
    out.append("")
    out.append("#include <cstdint>")
    out.append("")
    out.append("namespace extended::detail::tables {")
    out.append("")
    out.append("// The bits of 2/pi after the binary point, most significant first:")
    out.append("// 2/pi = sum_j two_over_pi[j] * 2^(-64 (j + 1)), truncated.")
    out.append("inline constexpr int TWO_OVER_PI_WORDS = %d;" % words)
    out.append("inline constexpr std::uint64_t two_over_pi[TWO_OVER_PI_WORDS] = {")
    for j in range(0, words, 3):
        row = []
        for i in range(j, min(j + 3, words)):
            w = (two_over_pi >> (64 * (words - 1 - i))) & ((1 << 64) - 1)
            row.append("0x%016xu," % w)
        out.append("    " + " ".join(row))
    out.append("};")
    out.append("")
    out.append("// pi/2 in Q1.127, rounded to nearest.")
    out.append("inline constexpr U128 half_pi = %s;" % hex128(pio2))
    out.append("")

    def series(name, comment, values):
        out.append("// %s" % comment)
        out.append("inline constexpr int %s_TERMS = %d;" % (name.upper(), len(values)))
        out.append("inline constexpr U128 %s[%s_TERMS] = {" % (name, name.upper()))
        for v in values:
            out.append("    %s," % hex128(v))
        out.append("};")
        out.append("")

    fact = [1]
    for n in range(1, 2 * COS_TERMS + 2):
        fact.append(fact[-1] * n)
    series("sin_coefficients", "1/(2k+1)! in Q1.127, rounded to nearest.",
           [rounded_q1_127(1, fact[2 * k + 1]) for k in range(SIN_TERMS)])
    series("cos_coefficients", "1/(2k)! in Q1.127, rounded to nearest.",
           [rounded_q1_127(1, fact[2 * k]) for k in range(COS_TERMS)])
    series("atan_coefficients", "1/(2k+1) in Q1.127, rounded to nearest.",
           [rounded_q1_127(1, 2 * k + 1) for k in range(ATAN_TERMS)])

    out.append("// atan(j/64) in Q0.128, rounded to nearest.")
    out.append("inline constexpr int ATAN_TABLE_SIZE = %d;" % ATAN_TABLE)
    out.append("inline constexpr U128 atan_of_sixty_fourths[ATAN_TABLE_SIZE] = {")
    for j in range(ATAN_TABLE):
        out.append("    %s," % hex128(atan_rational(j, 64, 128)))
    out.append("};")
    out.append("")
    out.append("}  // namespace extended::detail::tables")
    out.append("// clang-format on")
    print("\n".join(out))
    log2_distance, exponent = closest_approach(two_over_pi, 64 * words)
    print("closest approach of x * 2/pi to an integer: 2^%.2f quarter turns (x = m * 2^%d)"
          % (log2_distance, exponent), file=sys.stderr)


if __name__ == "__main__":
    main()
