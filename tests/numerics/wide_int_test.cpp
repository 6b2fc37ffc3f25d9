// The wide integer helpers against the compiler's 128-bit integers, which the
// helpers themselves avoid so that they build for 32-bit targets. There
// (i386), the compiler has none either: each sweep is then held against the
// results recorded on x86-64 (reference_sweep.h).

#include "numerics/wide_int.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <ostream>
#include <span>

#include "tests/numerics/extended_support.h"
#include "tests/numerics/reference_sweep.h"
#include "tests/support/case_name.h"

namespace {

using extended::detail::U128;
using extended::detail::U256;
using numerics_test::Random;
using numerics_test::ReferenceSweep;

#if defined(__SIZEOF_INT128__)
// Feeds random operands to the multiply and divide helpers and hands each result, with a lambda
// that can check it, to a ReferenceSweep, which this flag tells whether a reference exists. The
// reference functions come in two sets with the same signatures, so the tests themselves need no
// conditionals. Each sweep starts from a fixed number, so changing the order of the draws changes
// every later operand. The shift helper is checked against a table instead.
constexpr bool HAVE_INT128 = true;

// `__extension__` keeps pedantic builds from complaining about the non-standard type.
__extension__ typedef unsigned __int128 Reference;

// The cast must come before the shift: moving a 64-bit word by 64 is undefined.
Reference wide(U128 v) {
    return (static_cast<Reference>(v.hi) << 64) | v.lo;
}
U128 words_of(Reference v) {
    return {static_cast<std::uint64_t>(v >> 64), static_cast<std::uint64_t>(v)};
}

U128 reference_product(std::uint64_t a, std::uint64_t b) {
    // Widening one operand makes the multiplication 128 bits wide; without the cast the upper half
    // would be lost.
    return words_of(static_cast<Reference>(a) * b);
}

// The 256-bit product by halves: x.hi y.hi 2^128 + (x.hi y.lo + x.lo y.hi) 2^64 + x.lo y.lo.
U256 reference_product(U128 x, U128 y) {
    const Reference cross = static_cast<Reference>(x.hi) * y.lo;
    const Reference cross2 = static_cast<Reference>(x.lo) * y.hi;
    const Reference low = static_cast<Reference>(x.lo) * y.lo;
    // Three terms below 2^64 cannot overflow here, and the part above 64 bits is the carry into
    // `high`. With all four words 2^64 - 1 the sum is (2^64 - 2) + 1 + 1 = 2^64, a carry of 1.
    const Reference middle =
        (low >> 64) + static_cast<std::uint64_t>(cross) + static_cast<std::uint64_t>(cross2);
    const Reference high =
        static_cast<Reference>(x.hi) * y.hi + (cross >> 64) + (cross2 >> 64) + (middle >> 64);
    // The product of the full values wraps modulo 2^128, which leaves exactly its low half.
    const U128 bottom = words_of(wide(x) * wide(y)), top = words_of(high);
    return {{bottom.lo, bottom.hi, top.lo, top.hi}};
}

// Quotient and remainder of (hi 2^64 + lo) / d.
U128 reference_division(std::uint64_t hi, std::uint64_t lo, std::uint64_t d) {
    const Reference n = (static_cast<Reference>(hi) << 64) | lo;
    // The quotient goes in `hi` and the remainder in `lo`. The caller keeps hi < d, or the
    // quotient would not fit its word, and d must not be zero.
    return {static_cast<std::uint64_t>(n / d), static_cast<std::uint64_t>(n % d)};
}

// u = q v + r with 0 <= r < v, and `remainder` whether r is not zero, in
// 64-bit words (u has m, v n, q m - n + 1).
bool division_holds(const std::uint64_t* u, int m, const std::uint64_t* v, int n,
                    const std::uint64_t* q, bool remainder) {
    // product = q * v, then r = u - product must be in [0, v).
    std::uint64_t product[13] = {};
    for (int a = 0; a <= m - n; ++a) {
        std::uint64_t carry = 0;
        for (int b = 0; b < n; ++b) {
            // The sum cannot overflow: (2^64 - 1)^2 + 2(2^64 - 1) is exactly 2^128 - 1.
            const Reference t = static_cast<Reference>(q[a]) * v[b] + product[a + b] + carry;
            product[a + b] = static_cast<std::uint64_t>(t);
            carry = static_cast<std::uint64_t>(t >> 64);
        }
        // Earlier rows reach no further than word a + n - 1, so word a + n is still zero and takes
        // the whole carry in one step.
        for (int k = a + n; carry != 0; ++k) {
            const Reference t = static_cast<Reference>(product[k]) + carry;
            product[k] = static_cast<std::uint64_t>(t);
            carry = static_cast<std::uint64_t>(t >> 64);
        }
    }
    for (int k = m; k < 13; ++k) {
        if (product[k] != 0) return false;  // quotient too large
    }
    std::uint64_t r[8] = {};
    std::uint64_t borrow = 0;
    for (int k = 0; k < m; ++k) {
        // A negative difference wraps and fills the upper half: 0 - 1 gives 2^128 - 1, hence a
        // borrow of 1.
        const Reference t = static_cast<Reference>(u[k]) - product[k] - borrow;
        r[k] = static_cast<std::uint64_t>(t);
        borrow = (t >> 64) != 0 ? 1 : 0;
    }
    if (borrow != 0) return false;  // quotient too large
    bool r_below_v = false, decided = false, r_nonzero = false;
    // The highest differing word decides the comparison, but the scan goes on because `r_nonzero`
    // needs every word. If r equals v nothing is decided and `r_below_v` stays false, which
    // rejects a quotient that is one too small.
    for (int k = 7; k >= 0; --k) {
        r_nonzero = r_nonzero || r[k] != 0;
        const std::uint64_t vk = k < n ? v[k] : 0;
        if (!decided && r[k] != vk) {
            r_below_v = r[k] < vk;
            decided = true;
        }
    }
    return r_below_v && remainder == r_nonzero;  // else the quotient is too small
}
#else
constexpr bool HAVE_INT128 = false;

// Stand-ins that keep the sweeps compiling: ReferenceSweep calls no
// reference where HAVE_INT128 is false.
U128 reference_product(std::uint64_t, std::uint64_t) {
    return {};
}
U256 reference_product(U128, U128) {
    return {};
}
U128 reference_division(std::uint64_t, std::uint64_t, std::uint64_t) {
    return {};
}
bool division_holds(const std::uint64_t*, int, const std::uint64_t*, int, const std::uint64_t*,
                    bool) {
    return false;
}
#endif

// A word of random width, so that short and long operands both come up.
std::uint64_t word(Random& r) {
    return r.bits() >> r.between(0, 63);
}

TEST(Multiply, GivesTheFullProduct) {
    Random random(1);
    ReferenceSweep sweep(HAVE_INT128);
    for (int i = 0; i < 200000 && sweep.going(); ++i) {
        // Half the values lie just below a random distance from 2^64 - 1, which brings up long
        // carries.
        const std::uint64_t a = random.coin() ? word(random) : ~std::uint64_t{0} - word(random);
        const std::uint64_t b = word(random);
        const U128 p = extended::detail::multiply(a, b);
        const std::array<std::uint64_t, 2> product{p.hi, p.lo};
        EXPECT_TRUE(sweep.holds(product, [&] { return reference_product(a, b) == p; }))
            << a << " * " << b;
        // Braced initializers are evaluated left to right, so the four draws have a fixed order;
        // function arguments would not promise that.
        const U128 x{word(random), word(random)}, y{word(random), word(random)};
        const U256 wide_product = extended::detail::multiply(x, y);
        const auto& w = wide_product.w;
        EXPECT_TRUE(sweep.holds(w,
                                [&] {
                                    const U256 expected = reference_product(x, y);
                                    return std::equal(std::begin(w), std::end(w),
                                                      std::begin(expected.w));
                                }))
            << x.hi << ":" << x.lo << " * " << y.hi << ":" << y.lo;
    }
}

TEST(Divide, GivesQuotientAndRemainder) {
    Random random(2);
    ReferenceSweep sweep(HAVE_INT128);
    for (int i = 0; i < 200000 && sweep.going(); ++i) {
        std::uint64_t d = random.coin() ? word(random) : (random.bits() | (std::uint64_t{1} << 63));
        // The random shift can drop every set bit, and the `%` below needs a nonzero divisor.
        if (d == 0) d = 1;
        // Reducing hi below d keeps the quotient in one word: with d = 10 and hi = 9, the dividend
        // is below 10 * 2^64.
        const std::uint64_t hi = word(random) % d, lo = random.bits();
        std::uint64_t remainder = 0;
        const std::uint64_t q = extended::detail::divide(hi, lo, d, remainder);
        const std::array<std::uint64_t, 2> result{q, remainder};
        EXPECT_TRUE(sweep.holds(result,
                                [&] {
                                    return reference_division(hi, lo, d) == U128{q, remainder};
                                }))
            << hi << ":" << lo << " / " << d << ": " << q << " remainder " << remainder;
    }
}

// u = q v + r with r < v.
TEST(DivideWords, QuotientTimesDivisorGivesTheDividend) {
    Random random(3);
    ReferenceSweep sweep(HAVE_INT128);
    for (int i = 0; i < 100000 && sweep.going(); ++i) {
        const int n = static_cast<int>(random.between(1, 4));
        const int m = static_cast<int>(random.between(n, 8));
        // The longest quotient has 8 words (m = 8, n = 1); the ninth slot of `q` is for the
        // remainder flag.
        std::uint64_t u[8] = {}, v[4] = {}, q[9] = {};
        for (int k = 0; k < m; ++k) u[k] = random.coin() ? random.bits() : word(random);
        for (int k = 0; k < n; ++k) v[k] = random.one_in(4) ? ~std::uint64_t{0} : word(random);
        // A nonzero top word makes n the divisor's true length and rules out division by zero.
        if (v[n - 1] == 0) v[n - 1] = 1;
        if (random.one_in(8))
            for (int k = 0; k < m; ++k) u[k] = ~std::uint64_t{0};
        const bool remainder = extended::detail::divide_words(u, m, v, n, q);
        // Stored just past the quotient, the flag becomes part of the words the sweep sees;
        // `division_holds` does not read that slot.
        q[m - n + 1] = remainder ? 1 : 0;
        EXPECT_TRUE(sweep.holds(std::span(q, static_cast<std::size_t>(m - n + 2)),
                                [&] { return division_holds(u, m, v, n, q, remainder); }))
            << "dividend of " << m << " words by a divisor of " << n;
    }
}

struct ShiftCase {
    const char* name;
    U128 value;
    int count;
    U128 expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the raw bytes
// of the case.
void PrintTo(const ShiftCase& c, std::ostream* out) {
    *out << c.name;
}

// Any nonzero bits shifted out set bit 0 of the result: 0x201 by 8 gives 2, and the lost 1 makes
// it 3. For 0x101 that bit is already set, so the result stays 1.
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
