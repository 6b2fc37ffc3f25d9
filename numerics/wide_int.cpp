/*
 * Divides one multi-word unsigned integer by another and tells whether anything is left over. The
 * words are split into 32-bit digits so that a digit product or a two-digit dividend fits in 64
 * bits. A one-digit divisor takes plain short division, a longer one Knuth's Algorithm D, and the
 * quotient digits are joined into words at the end.
 */
#include "numerics/wide_int.h"

#include <cstdint>

namespace extended::detail {

// Words run from least to most significant. The divisor must not be zero, m64 must be at least n64
// and at most 8, and q64 receives m64 - n64 + 1 words. The quotient must fit in them, as it does
// when the divisor's top word is not zero.
bool divide_words(const std::uint64_t* u64, int m64, const std::uint64_t* v64, int n64,
                  std::uint64_t* q64) {
    constexpr int MAX_DIGITS = 16;
    constexpr std::uint64_t base = std::uint64_t{1} << 32;
    constexpr std::uint64_t mask = 0xffffffffu;

    // Into 32-bit digits, least significant first, dropping the divisor's
    // leading zero digits.
    std::uint32_t u[MAX_DIGITS + 1] = {};
    std::uint32_t v[MAX_DIGITS] = {};
    std::uint32_t q[MAX_DIGITS] = {};
    const int m = 2 * m64;
    for (int i = 0; i < m64; ++i) {
        u[2 * i] = static_cast<std::uint32_t>(u64[i] & mask);
        u[2 * i + 1] = static_cast<std::uint32_t>(u64[i] >> 32);
    }
    int n = 2 * n64;
    for (int i = 0; i < n64; ++i) {
        v[2 * i] = static_cast<std::uint32_t>(v64[i] & mask);
        v[2 * i + 1] = static_cast<std::uint32_t>(v64[i] >> 32);
    }
    while (n > 1 && v[n - 1] == 0) --n;

    bool remainder = false;
    // Handled apart because the long division below looks at the divisor's two top digits. Since k
    // stays below v[0], each quotient digit fits in 32 bits.
    if (n == 1) {
        std::uint64_t k = 0;
        for (int j = m - 1; j >= 0; --j) {
            const std::uint64_t t = (k << 32) | u[j];
            q[j] = static_cast<std::uint32_t>(t / v[0]);
            k = t - q[j] * std::uint64_t{v[0]};
        }
        remainder = k != 0;
    } else {
        // Normalise so that the divisor's top digit has its top bit set.
        const int s = std::countl_zero(v[n - 1]);
        std::uint32_t vn[MAX_DIGITS] = {};
        std::uint32_t un[MAX_DIGITS + 1] = {};
        for (int i = n - 1; i > 0; --i) {
            vn[i] = static_cast<std::uint32_t>(
                ((std::uint64_t{v[i]} << s) | (std::uint64_t{v[i - 1]} >> (32 - s))) & mask);
        }
        vn[0] = static_cast<std::uint32_t>((std::uint64_t{v[0]} << s) & mask);
        // The dividend gains a digit for the bits shifted out. The shifts are done in 64 bits
        // because s may be 0, and a shift by 32 would be undefined on a 32-bit value.
        un[m] = static_cast<std::uint32_t>(std::uint64_t{u[m - 1]} >> (32 - s));
        for (int i = m - 1; i > 0; --i) {
            un[i] = static_cast<std::uint32_t>(
                ((std::uint64_t{u[i]} << s) | (std::uint64_t{u[i - 1]} >> (32 - s))) & mask);
        }
        un[0] = static_cast<std::uint32_t>((std::uint64_t{u[0]} << s) & mask);

        for (int j = m - n; j >= 0; --j) {
            const std::uint64_t top = (std::uint64_t{un[j + n]} << 32) | un[j + n - 1];
            std::uint64_t qhat = top / vn[n - 1];
            std::uint64_t rhat = top - qhat * vn[n - 1];
            // The estimate from the top digits is never too small. Testing it against the second
            // digit leaves it at most one too large; once rhat reaches base the test could not
            // succeed again.
            while (qhat >= base || qhat * vn[n - 2] > ((rhat << 32) | un[j + n - 2])) {
                --qhat;
                rhat += vn[n - 1];
                if (rhat >= base) break;
            }
            // Multiply and subtract, keeping the borrow apart.
            std::uint64_t borrow = 0;
            for (int i = 0; i < n; ++i) {
                const std::uint64_t p = qhat * vn[i] + borrow;
                const std::uint64_t low = p & mask;
                borrow = (p >> 32) + (un[i + j] < low ? 1u : 0u);
                un[i + j] = static_cast<std::uint32_t>((un[i + j] - low) & mask);
            }
            // The top digit cannot cover the borrow, so the subtraction went below zero.
            const bool negative = un[j + n] < borrow;
            un[j + n] = static_cast<std::uint32_t>((un[j + n] - borrow) & mask);
            if (negative) {
                // qhat was one too large: add the divisor back.
                --qhat;
                std::uint64_t carry = 0;
                for (int i = 0; i < n; ++i) {
                    const std::uint64_t t = std::uint64_t{un[i + j]} + vn[i] + carry;
                    un[i + j] = static_cast<std::uint32_t>(t & mask);
                    carry = t >> 32;
                }
                un[j + n] = static_cast<std::uint32_t>((un[j + n] + carry) & mask);
            }
            q[j] = static_cast<std::uint32_t>(qhat);
        }
        // The low n digits now hold the remainder shifted left by s, which is zero exactly when
        // the remainder is.
        for (int i = 0; i < n; ++i) remainder = remainder || un[i] != 0;
    }

    const int q_words = m64 - n64 + 1;
    for (int i = 0; i < q_words; ++i) {
        q64[i] = (std::uint64_t{q[2 * i + 1]} << 32) | q[2 * i];
    }
    return remainder;
}

}  // namespace extended::detail
