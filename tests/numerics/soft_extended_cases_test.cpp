// The cases IEEE arithmetic spells out, each with its expected result written
// down here and held against SoftExtended and, where it is there, the x87
// hardware: signed zeros, infinities, invalid operations, overflow, ties to
// even, the denormal grid.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <ostream>

#include "numerics/soft_extended.h"
#include "tests/numerics/extended_support.h"
#include "tests/support/case_name.h"

namespace {

using numerics_test::Bits;
using numerics_test::hard;
using numerics_test::hex;
using numerics_test::soft;

// Tables of operands and expected bit patterns drive two parameterized tests, one for arithmetic,
// sqrt and rint, the other for narrowing to float. A row is computed with SoftExtended and, where
// HAVE_X87 holds, computed again with the hardware type, so a wrong table entry shows up as a
// hardware failure. The last test has no table: it mixes SoftExtended with built-in types and
// checks software alone. Operands are raw encodings, a sign-and-exponent word followed by a 64-bit
// significand, and this constant is the significand's explicit top bit, worth 1 in a normal value.
constexpr std::uint64_t I = std::uint64_t{1} << 63;

constexpr Bits PLUS_ZERO{0x0000, 0}, MINUS_ZERO{0x8000, 0};
// Unlike float and double, this format stores the leading bit, so an infinity has it set and the
// 63 bits below it clear.
constexpr Bits PLUS_INF{0x7fff, I}, MINUS_INF{0xffff, I};
constexpr Bits NAN_{0x7fff, I | (I >> 1)};
// The exponent word is biased by 0x3fff. THREE has TWO's exponent, 2^1, and a significand of 1.5.
constexpr Bits HALF{0x3ffe, I}, ONE{0x3fff, I}, TWO{0x4000, I}, THREE{0x4000, I | (I >> 1)};
constexpr Bits MINUS_ONE{0xbfff, I}, MINUS_THREE{0xc000, I | (I >> 1)};
constexpr Bits LARGEST{0x7ffe, ~std::uint64_t{0}}, SMALLEST_NORMAL{0x0001, I};
// Exponent fields 0 and 1 have the same scale, 2^-16445 for the last bit. One unit added to
// LARGEST_DENORMAL therefore carries into the top bit and gives exactly SMALLEST_NORMAL.
constexpr Bits SMALLEST_DENORMAL{0x0000, 1}, LARGEST_DENORMAL{0x0000, I - 1};
// The last bit of ONE is worth 2^-63, so adding this lands exactly between ONE and its upper
// neighbour.
constexpr Bits HALF_ULP_OF_ONE{0x3fff - 64, I};  // 2^-64

enum class Op { add, subtract, multiply, divide, sqrt, rint };

// For sqrt and rint the second operand is unused and the rows leave it as {}, which is +0.
struct ArithmeticCase {
    const char* name;
    Op op;
    Bits a, b;
    Bits expected;  // any NaN stands for "a NaN"
};

void PrintTo(const ArithmeticCase& c, std::ostream* out) {
    *out << c.name;
}

// Three rows worked out: 3 denormal units over 2 is 1.5 units, a tie that goes to the even 2. The
// smallest normal is 2^63 units, and a third of that ends in ...aaaa and two thirds, so it rounds
// up to ...aaab. The smallest denormal is 2^-16445 = 2 * 2^-16446, so its root is sqrt(2) *
// 2^-8223 and has the same significand as the root of TWO.
const ArithmeticCase arithmetic_cases[] = {
    // Signed zeros.
    {"x_minus_x_is_plus_zero", Op::subtract, THREE, THREE, PLUS_ZERO},
    {"minus_x_plus_x_is_plus_zero", Op::add, MINUS_THREE, THREE, PLUS_ZERO},
    {"minus_zero_plus_minus_zero_is_minus_zero", Op::add, MINUS_ZERO, MINUS_ZERO, MINUS_ZERO},
    {"plus_zero_plus_minus_zero_is_plus_zero", Op::add, PLUS_ZERO, MINUS_ZERO, PLUS_ZERO},
    {"minus_zero_minus_plus_zero_is_minus_zero", Op::subtract, MINUS_ZERO, PLUS_ZERO, MINUS_ZERO},
    {"minus_zero_plus_x_is_x", Op::add, MINUS_ZERO, THREE, THREE},
    {"zero_times_minus_one_is_minus_zero", Op::multiply, PLUS_ZERO, MINUS_ONE, MINUS_ZERO},
    {"minus_zero_over_three_is_minus_zero", Op::divide, MINUS_ZERO, THREE, MINUS_ZERO},
    {"sqrt_of_minus_zero_is_minus_zero", Op::sqrt, MINUS_ZERO, {}, MINUS_ZERO},
    {"rint_of_minus_half_is_minus_zero", Op::rint, {0xbffe, I}, {}, MINUS_ZERO},
    // Infinities and invalid operations.
    {"inf_plus_inf_is_inf", Op::add, PLUS_INF, PLUS_INF, PLUS_INF},
    {"inf_minus_inf_is_nan", Op::subtract, PLUS_INF, PLUS_INF, NAN_},
    {"inf_plus_minus_inf_is_nan", Op::add, PLUS_INF, MINUS_INF, NAN_},
    {"inf_times_zero_is_nan", Op::multiply, PLUS_INF, MINUS_ZERO, NAN_},
    {"inf_times_minus_three_is_minus_inf", Op::multiply, PLUS_INF, MINUS_THREE, MINUS_INF},
    {"zero_over_zero_is_nan", Op::divide, PLUS_ZERO, MINUS_ZERO, NAN_},
    {"inf_over_inf_is_nan", Op::divide, MINUS_INF, PLUS_INF, NAN_},
    {"one_over_zero_is_inf", Op::divide, ONE, PLUS_ZERO, PLUS_INF},
    {"one_over_minus_zero_is_minus_inf", Op::divide, ONE, MINUS_ZERO, MINUS_INF},
    {"minus_three_over_inf_is_minus_zero", Op::divide, MINUS_THREE, PLUS_INF, MINUS_ZERO},
    {"sqrt_of_minus_one_is_nan", Op::sqrt, MINUS_ONE, {}, NAN_},
    {"sqrt_of_minus_inf_is_nan", Op::sqrt, MINUS_INF, {}, NAN_},
    {"sqrt_of_inf_is_inf", Op::sqrt, PLUS_INF, {}, PLUS_INF},
    {"nan_plus_one_is_nan", Op::add, NAN_, ONE, NAN_},
    {"one_times_nan_is_nan", Op::multiply, ONE, NAN_, NAN_},
    // Overflow and the largest values.
    {"largest_plus_largest_overflows", Op::add, LARGEST, LARGEST, PLUS_INF},
    {"largest_times_two_overflows", Op::multiply, LARGEST, TWO, PLUS_INF},
    {"largest_over_half_overflows", Op::divide, LARGEST, HALF, PLUS_INF},
    {"largest_times_one_is_largest", Op::multiply, LARGEST, ONE, LARGEST},
    // Ties to even.
    {"one_plus_half_unit_ties_down_to_one", Op::add, ONE, HALF_ULP_OF_ONE, ONE},
    {"one_plus_three_half_units_ties_up",
     Op::add,
     {0x3fff, I | 1},
     HALF_ULP_OF_ONE,
     {0x3fff, I | 2}},
    {"rint_of_one_and_a_half_is_two", Op::rint, {0x3fff, I | (I >> 1)}, {}, TWO},
    {"rint_of_two_and_a_half_is_two", Op::rint, {0x4000, I | (I >> 2)}, {}, TWO},
    {"rint_of_minus_three_is_exact", Op::rint, MINUS_THREE, {}, MINUS_THREE},
    {"sqrt_of_four_is_two", Op::sqrt, {0x4001, I}, {}, TWO},
    {"sqrt_of_two_rounded", Op::sqrt, TWO, {}, {0x3fff, 0xb504f333f9de6484u}},
    // The denormal grid.
    {"smallest_normal_minus_smallest_denormal", Op::subtract, SMALLEST_NORMAL, SMALLEST_DENORMAL,
     LARGEST_DENORMAL},
    {"largest_denormal_plus_smallest_is_normal", Op::add, LARGEST_DENORMAL, SMALLEST_DENORMAL,
     SMALLEST_NORMAL},
    {"half_the_smallest_denormal_ties_to_zero", Op::multiply, SMALLEST_DENORMAL, HALF, PLUS_ZERO},
    {"three_halves_of_it_tie_to_two", Op::divide, {0x0000, 3}, TWO, {0x0000, 2}},
    {"smallest_normal_over_three",
     Op::divide,
     SMALLEST_NORMAL,
     THREE,
     {0x0000, 0x2aaaaaaaaaaaaaabu}},
    {"smallest_normal_squared_is_zero", Op::multiply, SMALLEST_NORMAL, SMALLEST_NORMAL, PLUS_ZERO},
    {"sqrt_of_smallest_denormal",
     Op::sqrt,
     SMALLEST_DENORMAL,
     {},
     {0x3fff - 8223, 0xb504f333f9de6484u}},
    {"rint_of_a_denormal_is_zero", Op::rint, {0x8000, 12345}, {}, MINUS_ZERO},
};

// One template serves both number types, so software and hardware go through the same expression
// for a given row.
template <class T>
T apply(Op op, T a, T b) {
    switch (op) {
        case Op::add:
            return a + b;
        case Op::subtract:
            return a - b;
        case Op::multiply:
            return a * b;
        case Op::divide:
            return a / b;
        case Op::sqrt:
            return numerics_test::sqrt_of(a);
        case Op::rint:
            return numerics_test::rint_of(a);
    }
    // Reached only if op holds none of the enumerators; it gives the function a result on that
    // path too.
    return a;
}

class Arithmetic : public ::testing::TestWithParam<ArithmeticCase> {};

// Results are compared as encodings, not with ==, because == would take -0 for +0 and would reject
// any NaN.
TEST_P(Arithmetic, GivesTheIeeeResult) {
    const ArithmeticCase& c = GetParam();
    const Bits from_software = numerics_test::bits_of(apply(c.op, soft(c.a), soft(c.b)));
    EXPECT_TRUE(numerics_test::same_result(from_software, c.expected))
        << "SoftExtended " << hex(from_software) << ", expected " << hex(c.expected);
    // The table itself, where there is the hardware to hold it against.
    if (numerics_test::HAVE_X87) {
        // The enclosing test is a plain if, so this is compiled on all targets: Hardware must
        // offer these operations even where HAVE_X87 is false.
        const Bits from_hardware = numerics_test::bits_of(apply(c.op, hard(c.a), hard(c.b)));
        EXPECT_TRUE(numerics_test::same_result(from_hardware, c.expected))
            << "hardware " << hex(from_hardware) << ", expected " << hex(c.expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, Arithmetic, ::testing::ValuesIn(arithmetic_cases), CaseName());

// Narrowing to float: one rounding, ties to even, overflow and float subnormals.
struct FloatCase {
    const char* name;
    Bits x;
    // The float's raw bits, compared exactly. Here a NaN would have to match in sign and payload
    // as well, and the table has no NaN row.
    std::uint32_t expected;
};

void PrintTo(const FloatCase& c, std::ostream* out) {
    *out << c.name;
}

const FloatCase float_cases[] = {
    {"one_plus_half_a_float_unit_ties_to_one", {0x3fff, I | (I >> 24)}, 0x3f800000u},
    {"one_plus_three_halves_ties_up", {0x3fff, I | (I >> 23) | (I >> 24)}, 0x3f800002u},
    {"just_above_the_tie_rounds_up", {0x3fff, I | (I >> 24) | 1}, 0x3f800001u},
    {"largest_float_stays", {0x3fff + 127, 0xffffff0000000000u}, 0x7f7fffffu},
    {"halfway_past_the_largest_float_overflows", {0x3fff + 127, 0xffffff8000000000u}, 0x7f800000u},
    {"just_below_that_stays_finite", {0x3fff + 127, 0xffffff7fffffffffu}, 0x7f7fffffu},
    {"largest_extended_is_minus_inf", {0xfffe, ~std::uint64_t{0}}, 0xff800000u},
    {"half_the_smallest_subnormal_ties_to_zero", {0x3fff - 150, I}, 0x00000000u},
    {"above_half_the_smallest_subnormal_rounds_up", {0x3fff - 150, I | 1}, 0x00000001u},
    {"one_and_a_half_subnormal_units_tie_to_two", {0xbfff - 149, I | (I >> 1)}, 0x80000002u},
    {"largest_subnormal_rounds_up_to_normal", {0x3fff - 127, 0xffffffc000000000u}, 0x00800000u},
    {"extended_denormal_is_zero", {0x8000, 1}, 0x80000000u},
    {"minus_zero_stays", MINUS_ZERO, 0x80000000u},
    {"infinity_stays", PLUS_INF, 0x7f800000u},
};

class ToFloat : public ::testing::TestWithParam<FloatCase> {};

TEST_P(ToFloat, RoundsOnce) {
    const FloatCase& c = GetParam();
    // The cast must round straight from 64 significand bits to the float's; bit_cast then keeps
    // the sign of a zero visible.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(static_cast<float>(soft(c.x))), c.expected)
        << "SoftExtended";
    if (numerics_test::HAVE_X87) {
        EXPECT_EQ(std::bit_cast<std::uint32_t>(static_cast<float>(hard(c.x))), c.expected)
            << "hardware";
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ToFloat, ::testing::ValuesIn(float_cases), CaseName());

TEST(MixedArithmetic, ReadsAsWithBuiltInTypes) {
    const SoftExtended x{1.5f};
    EXPECT_EQ(hex(x * 2), hex(SoftExtended{3}));
    EXPECT_EQ(hex(2 * x), hex(SoftExtended{3.0}));
    // Comparing hex text rather than values also requires the difference to be +0, not -0.
    EXPECT_EQ(hex(x - 1.5), hex(SoftExtended{}));
    EXPECT_EQ(hex(-x), hex(SoftExtended{-1.5f}));
    EXPECT_EQ(hex(fabs(-x)), hex(x));
    EXPECT_TRUE(x > 1 && x < 2.0 && x != 1.5001 && x == 1.5f && x >= 1.5 && x <= 1.5);
    EXPECT_TRUE(SoftExtended{-0.0} == SoftExtended{0});
    const SoftExtended nan = SoftExtended{0} / SoftExtended{0};
    EXPECT_TRUE(nan.is_nan());
    // A NaN is unordered, so all five of these are false even against itself, and != is the one
    // operator that is true.
    EXPECT_FALSE(nan == nan || nan < nan || nan <= nan || nan > nan || nan >= nan);
    EXPECT_TRUE(nan != nan);
    // The compound operators run through exact values: 1.5 + 1 = 2.5, times 2 is 5, minus 0.5 is
    // 4.5, over 9 is 0.5.
    SoftExtended y = x;
    y += 1;
    y *= 2;
    y -= 0.5f;
    y /= 9;
    EXPECT_EQ(hex(y), hex(SoftExtended{0.5}));
    // Conversion to an integer drops the fraction towards zero; rounding to nearest would give -8.
    EXPECT_EQ(static_cast<int>(SoftExtended{-7.9}), -7);
    // 1.75 * 2^62 is 2^62 + 2^61 + 2^60, still below 2^63, so it fits a long long.
    EXPECT_EQ(static_cast<long long>(SoftExtended{1LL << 62} * 1.75),
              (1LL << 62) + (1LL << 61) + (1LL << 60));
    // Widening a double is exact, so narrowing it again must give back the same double.
    EXPECT_EQ(static_cast<double>(SoftExtended{0.1}), 0.1);
}

}  // namespace
