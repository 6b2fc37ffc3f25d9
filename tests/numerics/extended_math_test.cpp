// sin, cos and atan: the long double and SoftExtended versions give the same
// bits (without x87 hardware, SoftExtended gives the long double's results
// recorded on x86-64); both stay within one unit in the last place of the C
// library's sinl, cosl and atanl, and how often they differ at all is
// reported; where the compiler has quad precision, the results are checked
// to be the correctly rounded ones; and a table of values worked out
// independently.

#include "numerics/extended_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "numerics/soft_extended.h"
#include "tests/numerics/extended_support.h"
#include "tests/numerics/reference_sweep.h"
#include "tests/support/case_name.h"

#if defined(SPINDLES_HAVE_QUADMATH)
#include <quadmath.h>
#endif

namespace {

using numerics_test::BIAS;
using numerics_test::Bits;
using numerics_test::hard;
using numerics_test::HAVE_X87;
using numerics_test::hex;
using numerics_test::INT_BIT;
using numerics_test::make;
using numerics_test::Random;
using numerics_test::ReferenceSweep;
using numerics_test::soft;
using numerics_test::stream_of;

// Arguments per sweep case; the comparison of the two types draws up to twice as many, 300,000.
constexpr int DRAWS = 150000;

enum class Function { sin, cos, atan };

const char* name_of(Function f) {
    switch (f) {
        case Function::sin:
            return "sin";
        case Function::cos:
            return "cos";
        case Function::atan:
            return "atan";
    }
    return "?";
}

// For long double (where it is the x87 format) and for SoftExtended.
template <class T>
T ours(Function f, T x) {
    // T alone picks the implementation, so a caller chooses it by passing soft(x) or hard(x).
    switch (f) {
        case Function::sin:
            return extended::sin(x);
        case Function::cos:
            return extended::cos(x);
        case Function::atan:
            return extended::atan(x);
    }
    // Reached only by a value outside the enumeration, since each enumerator returns above.
    return 0;
}

#if LDBL_MANT_DIG == 64
// Compiled only where long double has a 64-bit significand, as the results are compared in units
// of that format's last place.
long double c_library(Function f, long double x) {
    switch (f) {
        case Function::sin:
            return sinl(x);
        case Function::cos:
            return cosl(x);
        case Function::atan:
            return atanl(x);
    }
    return 0;
}
#endif

// ---- Arguments -------------------------------------------------------------
//
// Worked out in SoftExtended, whose bits are the hardware's, so that every
// target draws the same arguments.

Bits with_random_low_bits(Random& r, SoftExtended x) {
    Bits b = numerics_test::bits_of(x);
    // A value made from a double has 53 significant bits, so the low 11 of the 64 are zero; 0x7ff
    // fills just those. An exponent field of 0 is left alone, or a zero would turn into a
    // denormal.
    if ((b.sign_exponent & 0x7fff) != 0) b.significand |= r.bits() & 0x7ff;
    return b;
}

Bits uniform_to_eight(Random& r) {
    return with_random_low_bits(r, SoftExtended(r.unit() * 16.0 - 8.0));
}

// k pi/2 for k up to 2^20, rounded, give or take a few units: the reduction's
// worst cancellations.
Bits near_multiples_of_half_pi(Random& r) {
    // Half pi rounded to 64 bits, the same significand the table below expects for the arctangent
    // of infinity.
    const SoftExtended half_pi = soft(make(false, BIAS, 0xc90fdaa22168c235u));
    const SoftExtended k(r.between(1, 1 << 20));
    Bits b = numerics_test::bits_of(k * half_pi);
    // A negative step becomes a huge unsigned number and the sum wraps modulo 2^64, so -4 does
    // subtract 4.
    b.significand += static_cast<std::uint64_t>(r.between(-4, 4));
    // The format stores the leading 1 of a normal number; if the sum cleared it, the bits would no
    // longer encode a valid number.
    b.significand |= INT_BIT;
    if (r.coin()) b.sign_exponent |= 0x8000;
    return b;
}

Bits whole_range(Random& r) {
    // Exponent fields 1 to 0x7ffe are the normal numbers: 0 holds zero and the denormals, 0x7fff
    // the infinities and NaNs.
    return numerics_test::random_normal(r, 1, 0x7ffe);
}

Bits tiny(Random& r) {
    if (r.one_in(8)) return numerics_test::random_denormal(r);
    // Up to about 2^-20 the cubic term still reaches the 64 bits, as the table's atan of 2^-20
    // shows; further down the result is the argument itself. The range covers both sides of that
    // change.
    return numerics_test::random_normal(r, 1, BIAS - 20);
}

Bits huge(Random& r) {
    // From 2^64 up, neighbouring values are at least 2 apart, so sin and cos hang entirely on
    // reducing the argument with far more bits of pi than the format holds.
    return numerics_test::random_normal(r, BIAS + 64, 0x7ffe);
}

// atan's arguments in the drawing: a float over 600, zero of either sign among them.
Bits quotients_over_600(Random& r) {
    // A uniform draw would hardly ever hit zero, so one draw in fifty forces it, with the sign by
    // a coin.
    const float y =
        r.one_in(50) ? (r.coin() ? 0.0f : -0.0f) : static_cast<float>(r.unit() * 1200.0 - 600.0);
    // Divided in SoftExtended and not in float, which keeps all 64 bits of the quotient; it lies
    // between -1 and 1.
    return numerics_test::bits_of(SoftExtended(y) / SoftExtended(600));
}

// Near the arctangent's seams: 1/128, the table's points j/64 and their
// midpoints, and 1.
Bits near_table_points(Random& r) {
    // In 128ths, even numerators are the table's points and odd ones the midpoints: 6/128 is 3/64,
    // 7/128 lies halfway to 4/64. 1 gives 1/128, 128 gives 1, and 129 a point just past 1.
    const SoftExtended point = SoftExtended(r.between(1, 129)) / SoftExtended(128);
    // The reciprocals bring in arguments above 1, up to 128: 32/128 becomes 4.
    Bits b = numerics_test::bits_of(r.coin() ? point : SoftExtended(1) / point);
    b.significand += static_cast<std::uint64_t>(r.between(-3, 3));
    b.significand |= INT_BIT;
    if (r.coin()) b.sign_exponent |= 0x8000;
    return b;
}

struct Source {
    const char* name;
    Bits (*draw)(Random&);
};

const Source trigonometric_sources[] = {
    {"uniform_to_eight", uniform_to_eight},
    {"near_multiples_of_half_pi", near_multiples_of_half_pi},
    {"whole_range", whole_range},
    {"tiny", tiny},
    {"huge", huge},
};
// Half pi's multiples mean nothing to atan, so its own seams take their place.
const Source arctangent_sources[] = {
    {"uniform_to_eight", uniform_to_eight},
    {"quotients_over_600", quotients_over_600},
    {"near_table_points", near_table_points},
    {"whole_range", whole_range},
    {"tiny", tiny},
    {"huge", huge},
};

struct SweepCase {
    // Names the test and also seeds its random stream, so renaming a function or a source changes
    // the arguments drawn. Any results recorded for the old arguments then no longer apply.
    std::string name;
    Function function;
    Source source;
};

void PrintTo(const SweepCase& c, std::ostream* out) {
    *out << c.name;
}

// Five sources each for sin and cos and six for atan: sixteen cases. Each suite below runs the
// same list and tells its draws apart by an offset on the seed.
std::vector<SweepCase> sweeps() {
    std::vector<SweepCase> cases;
    for (const Function f : {Function::sin, Function::cos}) {
        for (const Source& s : trigonometric_sources) {
            cases.push_back({std::string(name_of(f)) + "_" + s.name, f, s});
        }
    }
    for (const Source& s : arctangent_sources)
        cases.push_back({std::string("atan_") + s.name, Function::atan, s});
    return cases;
}

// ---- The two types agree --------------------------------------------------

class BothTypes : public ::testing::TestWithParam<SweepCase> {};

// Runs every argument through SoftExtended and hands the bits to the sweep, which holds them
// against long double or, without x87 hardware, against the recorded results.
TEST_P(BothTypes, GiveTheSameBits) {
    const SweepCase& c = GetParam();
    Random random(stream_of(c.name));
    ReferenceSweep sweep(HAVE_X87);
    for (int i = 0; i < 2 * DRAWS && sweep.going(); ++i) {
        const Bits x = c.source.draw(random);
        const Bits from_software = numerics_test::bits_of(ours(c.function, soft(x)));
        // The long double side goes in as a lambda, so that it need not run where the hardware
        // lacks the format. A result that comes back holds the bits that disagreed.
        if (const auto from_hardware = sweep.differs(
                from_software, [&] { return numerics_test::bits_of(ours(c.function, hard(x))); })) {
            ADD_FAILURE() << name_of(c.function) << "(" << hex(x) << "): long double "
                          << hex(*from_hardware) << ", SoftExtended " << hex(from_software);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Arguments, BothTypes, ::testing::ValuesIn(sweeps()), CaseName());

// ---- Against the C library ------------------------------------------------

class CLibrary : public ::testing::TestWithParam<SweepCase> {};

TEST_P(CLibrary, WithinOneUnitInTheLastPlace) {
#if LDBL_MANT_DIG != 64
    // Left to the preprocessor and not to an if, because c_library is not even declared on such a
    // target.
    GTEST_SKIP() << "the C library's long double is not the x87 format on this target";
#else
    const SweepCase& c = GetParam();
    // One past the seed of BothTypes, so this suite sees other arguments than that one did.
    Random random(stream_of(c.name) + 1);
    int failures = 0;
    long long differ = 0;
    // Ten failures are enough to show a pattern; a broken function would otherwise print up to
    // 150,000 of them.
    for (int i = 0; i < DRAWS && failures < 10; ++i) {
        const Bits x = c.source.draw(random);
        const Bits mine = numerics_test::bits_of(ours(c.function, hard(x)));
        const Bits theirs = numerics_test::bits_of(c_library(c.function, hard(x)));
        if (numerics_test::same_result(mine, theirs)) continue;
        ++differ;
        // A NaN on one side only is a failure by itself. It is tested first because a distance in
        // units means nothing for a NaN, and || then never asks for one.
        if (numerics_test::is_nan(mine) || numerics_test::is_nan(theirs) ||
            numerics_test::ulp_distance(mine, theirs) > 1) {
            ++failures;
            ADD_FAILURE() << name_of(c.function) << "(" << hex(x) << "): ours " << hex(mine)
                          << ", C library " << hex(theirs);
        }
    }
    char line[200];
    std::snprintf(line, sizeof line,
                  "%s over %s: %lld of %d results differ from the C library's by one unit (%.4f%%)",
                  name_of(c.function), c.source.name, differ, DRAWS,
                  100.0 * static_cast<double>(differ) / DRAWS);
    std::printf("%s\n", line);
    // Goes into GoogleTest's XML report beside the printed line. The cast loses nothing, as the
    // count cannot pass DRAWS.
    RecordProperty("differ_from_c_library", static_cast<int>(differ));
#endif
}

INSTANTIATE_TEST_SUITE_P(Arguments, CLibrary, ::testing::ValuesIn(sweeps()), CaseName());

// ---- Against quad precision -----------------------------------------------

#if defined(SPINDLES_HAVE_QUADMATH)
__extension__ typedef __float128 Quad;

Quad quad_reference(Function f, Quad x) {
    switch (f) {
        case Function::sin:
            return sinq(x);
        case Function::cos:
            return cosq(x);
        case Function::atan:
            return atanq(x);
    }
    return 0;
}

class QuadPrecision : public ::testing::TestWithParam<SweepCase> {};

// The quad-precision value (113 bits) rounded to the format is the correctly
// rounded result, except where that value itself lies so near a rounding
// boundary that its own last-place error could cross it.
TEST_P(QuadPrecision, CorrectlyRounded) {
    const SweepCase& c = GetParam();
    Random random(stream_of(c.name) + 2);
    int failures = 0;
    long long too_close_to_call = 0;
    for (int i = 0; i < DRAWS && failures < 10; ++i) {
        const Bits x = c.source.draw(random);
        const long double mine = ours(c.function, hard(x));
        // The argument converts exactly: quad precision has 113 significant bits to the format's
        // 64, and the same exponent range.
        const Quad reference = quad_reference(c.function, static_cast<Quad>(hard(x)));
        const long double rounded = static_cast<long double>(reference);
        if (numerics_test::same_result(numerics_test::bits_of(mine),
                                       numerics_test::bits_of(rounded)))
            continue;
        // If the two results are neighbours, their midpoint is the boundary between rounding to
        // one or the other, and quad precision holds it exactly. If they are further apart, the
        // midpoint lies at least half a unit from the reference, and the case fails below as it
        // should.
        const Quad boundary = (static_cast<Quad>(mine) + static_cast<Quad>(rounded)) / 2;
        const Quad gap = reference > boundary ? reference - boundary : boundary - reference;
        const Quad size = reference < 0 ? -reference : reference;
        // 2^-104 of the value is at least 256 units in quad's last place, ample for the library's
        // own error, yet under 2^-40 of a unit of a normal 64-bit result, so hardly any draw is
        // excused. With a NaN the comparison is false and the case counts as a failure.
        if (gap <= size * static_cast<Quad>(0x1p-104)) {
            ++too_close_to_call;
            continue;
        }
        ++failures;
        ADD_FAILURE() << name_of(c.function) << "(" << hex(x) << "): ours " << hex(mine)
                      << ", correctly rounded " << hex(rounded);
    }
    std::printf("%s over %s: %d results, %lld too close to a rounding boundary to check\n",
                name_of(c.function), c.source.name, DRAWS, too_close_to_call);
}

INSTANTIATE_TEST_SUITE_P(Arguments, QuadPrecision, ::testing::ValuesIn(sweeps()), CaseName());
#endif

// ---- Values worked out independently --------------------------------------

struct KnownValue {
    const char* name;
    Function function;
    // Sign and exponent share the first number, and the second is the significand with its leading
    // 1 written out: {0xc000, 0xc000000000000000} has the sign set, exponent 1 and significand
    // 1.5, which is -3.
    Bits argument;
    Bits result;  // any NaN stands for "a NaN"
};

void PrintTo(const KnownValue& c, std::ostream* out) {
    *out << c.name;
}

constexpr Bits QNAN{0x7fff, 0xc000000000000000u};
// Exponent field 0x3fff is the bias, so this is 1.0 times 2^0; 0xbfff is the same with the sign
// bit, -1.
constexpr Bits ONE{0x3fff, INT_BIT};

// The rows for the nearest pi and half pi test the reduction hardest: the result is just the
// rounding error of the argument. For half pi it is about -2^-66 (field 0xbfbd), and a reduction
// that knew pi/2 to only 64 bits would give zero.
const KnownValue known_values[] = {
    {"sin_of_zero", Function::sin, {0x0000, 0}, {0x0000, 0}},
    {"sin_of_minus_zero", Function::sin, {0x8000, 0}, {0x8000, 0}},
    {"cos_of_zero", Function::cos, {0x0000, 0}, ONE},
    {"cos_of_minus_zero", Function::cos, {0x8000, 0}, ONE},
    {"atan_of_zero", Function::atan, {0x0000, 0}, {0x0000, 0}},
    {"atan_of_minus_zero", Function::atan, {0x8000, 0}, {0x8000, 0}},
    {"atan_of_one_is_quarter_pi_rounded", Function::atan, ONE, {0x3ffe, 0xc90fdaa22168c235u}},
    {"atan_of_minus_one", Function::atan, {0xbfff, INT_BIT}, {0xbffe, 0xc90fdaa22168c235u}},
    {"atan_of_infinity_is_half_pi_rounded",
     Function::atan,
     {0x7fff, INT_BIT},
     {0x3fff, 0xc90fdaa22168c235u}},
    {"atan_of_minus_infinity", Function::atan, {0xffff, INT_BIT}, {0xbfff, 0xc90fdaa22168c235u}},
    {"sin_of_infinity_is_nan", Function::sin, {0x7fff, INT_BIT}, QNAN},
    {"sin_of_minus_infinity_is_nan", Function::sin, {0xffff, INT_BIT}, QNAN},
    {"cos_of_infinity_is_nan", Function::cos, {0x7fff, INT_BIT}, QNAN},
    {"sin_of_nan_is_nan", Function::sin, QNAN, QNAN},
    {"cos_of_nan_is_nan", Function::cos, {0xffff, INT_BIT | 1}, QNAN},
    {"atan_of_nan_is_nan", Function::atan, QNAN, QNAN},
    // Tiny arguments: the correction is far below half a unit.
    {"sin_of_smallest_denormal", Function::sin, {0x0000, 1}, {0x0000, 1}},
    {"sin_of_minus_denormal", Function::sin, {0x8000, 0x123456789}, {0x8000, 0x123456789}},
    {"atan_of_smallest_denormal", Function::atan, {0x0000, 1}, {0x0000, 1}},
    {"cos_of_smallest_denormal", Function::cos, {0x0000, 1}, ONE},
    {"sin_of_two_to_minus_40", Function::sin, {0x3fd7, INT_BIT}, {0x3fd7, INT_BIT}},
    {"cos_of_two_to_minus_33", Function::cos, {0x3fde, INT_BIT}, ONE},
    // From a 40,000-bit evaluation, rounded to nearest.
    {"sin_of_largest", Function::sin, {0x7ffe, 0xffffffffffffffffu}, {0x3ffe, 0xfdfd9d4b6d0e5f7cu}},
    {"cos_of_largest", Function::cos, {0x7ffe, 0xffffffffffffffffu}, {0xbffc, 0x800bbd0061d4f543u}},
    {"sin_of_two_to_16383", Function::sin, {0x7ffe, INT_BIT}, {0x3ffd, 0xc75a96426d98d104u}},
    {"cos_of_two_to_64", Function::cos, {0x403f, INT_BIT}, {0xbffe, 0xffedbfd1ff1a6a7au}},
    {"sin_of_nearest_pi",
     Function::sin,
     {0x4000, 0xc90fdaa22168c235u},
     {0xbfbe, 0xece675d1fc8f8cbbu}},
    {"cos_of_nearest_half_pi",
     Function::cos,
     {0x3fff, 0xc90fdaa22168c235u},
     {0xbfbd, 0xece675d1fc8f8cbbu}},
    {"sin_of_minus_eight", Function::sin, {0xc002, INT_BIT}, {0xbffe, 0xfd469501467bd750u}},
    {"cos_of_three", Function::cos, {0x4000, 0xc000000000000000u}, {0xbffe, 0xfd7025f42f2e9308u}},
    {"atan_of_two_to_100", Function::atan, {0x4063, INT_BIT}, {0x3fff, 0xc90fdaa22168c235u}},
    {"atan_of_minus_three",
     Function::atan,
     {0xc000, 0xc000000000000000u},
     {0xbfff, 0x9fe0bb5bd42affecu}},
    {"atan_of_two_to_minus_20", Function::atan, {0x3feb, INT_BIT}, {0x3fea, 0xffffffffffaaaaabu}},
};

class KnownValues : public ::testing::TestWithParam<KnownValue> {};

TEST_P(KnownValues, OnBothTypes) {
    const KnownValue& c = GetParam();
    const Bits from_software = numerics_test::bits_of(ours(c.function, soft(c.argument)));
    EXPECT_TRUE(numerics_test::same_result(from_software, c.result))
        << "SoftExtended gives " << hex(from_software) << ", expected " << hex(c.result);
    // The table is in the x87 format, so long double is checked only where it has that format;
    // SoftExtended is checked everywhere.
    if (HAVE_X87) {
        const Bits from_hardware = numerics_test::bits_of(ours(c.function, hard(c.argument)));
        EXPECT_TRUE(numerics_test::same_result(from_hardware, c.result))
            << "long double gives " << hex(from_hardware) << ", expected " << hex(c.result);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, KnownValues, ::testing::ValuesIn(known_values), CaseName());

// sin and cos are odd and even, atan odd: exactly, for any argument.
template <class T>
void expect_symmetry(Bits x, T v) {
    // Compared as hex text, which tells 0 from -0 where == would not, and shows the bits on
    // failure. `v` is the value of `x` in the type under test; `x` itself serves only the message.
    ASSERT_EQ(hex(extended::sin(-v)), hex(-extended::sin(v))) << hex(x);
    ASSERT_EQ(hex(extended::cos(-v)), hex(extended::cos(v))) << hex(x);
    ASSERT_EQ(hex(extended::atan(-v)), hex(-extended::atan(v))) << hex(x);
}

TEST(Symmetry, HoldsExactly) {
    Random random(7);
    // An ASSERT inside expect_symmetry returns from that function alone, so the loop has to ask
    // for itself whether one failed.
    for (int i = 0; i < 20000 && !HasFatalFailure(); ++i) {
        // Over the whole range most exponents are far above or below 1, so half the draws come
        // from -8 to 8, where the functions vary visibly.
        const Bits x = random.coin() ? uniform_to_eight(random) : whole_range(random);
        expect_symmetry(x, soft(x));
        if (HAVE_X87) expect_symmetry(x, hard(x));
    }
}

}  // namespace
