// The wide integer helpers against the compiler's 128-bit integers, which the
// helpers themselves avoid so that they build for 32-bit targets.

#include "numerics/wide_int.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>

#include "tests/numerics/extended_support.h"
#include "tests/support/case_name.h"

namespace {

__extension__ typedef unsigned __int128 Reference;

using extended::detail::U128;
using numerics_test::Random;

Reference wide(U128 v) {
    return (static_cast<Reference>(v.hi) << 64) | v.lo;
}

// A word of random width, so that short and long operands both come up.
std::uint64_t word(Random& r) {
    return r.bits() >> r.between(0, 63);
}

TEST(Multiply, GivesTheFullProduct) {
    Random random(1);
    for (int i = 0; i < 200000; ++i) {
        const std::uint64_t a = random.coin() ? word(random) : ~std::uint64_t{0} - word(random);
        const std::uint64_t b = word(random);
        ASSERT_TRUE(wide(extended::detail::multiply(a, b)) == static_cast<Reference>(a) * b)
            << a << " * " << b;
        const U128 x{word(random), word(random)}, y{word(random), word(random)};
        const extended::detail::U256 p = extended::detail::multiply(x, y);
        // Check the product modulo 2^128 and its top half against a split by halves.
        ASSERT_TRUE(((static_cast<Reference>(p.w[1]) << 64) | p.w[0]) == wide(x) * wide(y));
        const Reference cross = static_cast<Reference>(x.hi) * y.lo;
        const Reference cross2 = static_cast<Reference>(x.lo) * y.hi;
        const Reference low = static_cast<Reference>(x.lo) * y.lo;
        const Reference middle =
            (low >> 64) + static_cast<std::uint64_t>(cross) + static_cast<std::uint64_t>(cross2);
        const Reference high =
            static_cast<Reference>(x.hi) * y.hi + (cross >> 64) + (cross2 >> 64) + (middle >> 64);
        ASSERT_TRUE(((static_cast<Reference>(p.w[3]) << 64) | p.w[2]) == high);
    }
}

TEST(Divide, GivesQuotientAndRemainder) {
    Random random(2);
    for (int i = 0; i < 200000; ++i) {
        std::uint64_t d = random.coin() ? word(random) : (random.bits() | (std::uint64_t{1} << 63));
        if (d == 0) d = 1;
        const std::uint64_t hi = word(random) % d, lo = random.bits();
        std::uint64_t remainder = 0;
        const std::uint64_t q = extended::detail::divide(hi, lo, d, remainder);
        const Reference n = (static_cast<Reference>(hi) << 64) | lo;
        ASSERT_EQ(q, static_cast<std::uint64_t>(n / d)) << hi << ":" << lo << " / " << d;
        ASSERT_EQ(remainder, static_cast<std::uint64_t>(n % d)) << hi << ":" << lo << " / " << d;
    }
}

// u = q v + r with r < v, checked in 64-bit words.
TEST(DivideWords, QuotientTimesDivisorGivesTheDividend) {
    Random random(3);
    for (int i = 0; i < 100000; ++i) {
        const int n = static_cast<int>(random.between(1, 4));
        const int m = static_cast<int>(random.between(n, 8));
        std::uint64_t u[8] = {}, v[4] = {}, q[8] = {};
        for (int k = 0; k < m; ++k) u[k] = random.coin() ? random.bits() : word(random);
        for (int k = 0; k < n; ++k) v[k] = random.one_in(4) ? ~std::uint64_t{0} : word(random);
        if (v[n - 1] == 0) v[n - 1] = 1;
        if (random.one_in(8))
            for (int k = 0; k < m; ++k) u[k] = ~std::uint64_t{0};
        const bool remainder = extended::detail::divide_words(u, m, v, n, q);
        // product = q * v, then r = u - product must be in [0, v).
        std::uint64_t product[13] = {};
        for (int a = 0; a <= m - n; ++a) {
            std::uint64_t carry = 0;
            for (int b = 0; b < n; ++b) {
                const Reference t = static_cast<Reference>(q[a]) * v[b] + product[a + b] + carry;
                product[a + b] = static_cast<std::uint64_t>(t);
                carry = static_cast<std::uint64_t>(t >> 64);
            }
            for (int k = a + n; carry != 0; ++k) {
                const Reference t = static_cast<Reference>(product[k]) + carry;
                product[k] = static_cast<std::uint64_t>(t);
                carry = static_cast<std::uint64_t>(t >> 64);
            }
        }
        for (int k = m; k < 13; ++k) ASSERT_EQ(product[k], 0u) << "quotient too large";
        std::uint64_t r[8] = {};
        std::uint64_t borrow = 0;
        for (int k = 0; k < m; ++k) {
            const Reference t = static_cast<Reference>(u[k]) - product[k] - borrow;
            r[k] = static_cast<std::uint64_t>(t);
            borrow = (t >> 64) != 0 ? 1 : 0;
        }
        ASSERT_EQ(borrow, 0u) << "quotient too large";
        bool r_below_v = false, decided = false, r_nonzero = false;
        for (int k = 7; k >= 0; --k) {
            r_nonzero = r_nonzero || r[k] != 0;
            const std::uint64_t vk = k < n ? v[k] : 0;
            if (!decided && r[k] != vk) {
                r_below_v = r[k] < vk;
                decided = true;
            }
        }
        ASSERT_TRUE(r_below_v) << "quotient too small";
        ASSERT_EQ(remainder, r_nonzero);
    }
}

struct ShiftCase {
    const char* name;
    U128 value;
    int count;
    U128 expected;
};

void PrintTo(const ShiftCase& c, std::ostream* out) {
    *out << c.name;
}

const ShiftCase jam_cases[] = {
    {"exact_shift_keeps_no_mark", {0, 0x100}, 8, {0, 0x1}},
    {"lost_bit_is_marked", {0, 0x101}, 8, {0, 0x1}},
    {"lost_bit_marks_an_even_result", {0, 0x201}, 8, {0, 0x3}},
    {"across_the_words", {0x1, 0x0}, 64, {0, 0x1}},
    {"lost_low_word_is_marked", {0x2, 0x1}, 64, {0, 0x3}},
    {"everything_shifted_out_is_one_mark", {0x8000000000000000u, 0}, 128, {0, 0x1}},
    {"far_past_the_width", {0, 1}, 500, {0, 0x1}},
    {"zero_stays_zero", {0, 0}, 300, {0, 0}},
    {"no_shift", {5, 7}, 0, {5, 7}},
};

class ShiftRightJam : public ::testing::TestWithParam<ShiftCase> {};

TEST_P(ShiftRightJam, MarksLostBits) {
    const ShiftCase& c = GetParam();
    const U128 got = extended::detail::shift_right_jam(c.value, c.count);
    EXPECT_EQ(got.hi, c.expected.hi);
    EXPECT_EQ(got.lo, c.expected.lo);
}

INSTANTIATE_TEST_SUITE_P(Table, ShiftRightJam, ::testing::ValuesIn(jam_cases), CaseName());

}  // namespace
