// SoftExtended's conversions (from float, double and the integers; to float,
// double, long long and int), rint and the comparisons, against the x87
// hardware over repeatable random operands; failures print the operands in hex.
// Without the hardware, each sweep is held against the hardware's results
// recorded on x86-64 (reference_sweep.h).

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>

#include "numerics/soft_extended.h"
#include "tests/numerics/extended_support.h"
#include "tests/numerics/reference_sweep.h"
#include "tests/support/case_name.h"

namespace {

using numerics_test::any_encoding;
using numerics_test::BIAS;
using numerics_test::Bits;
using numerics_test::hard;
using numerics_test::Hardware;
using numerics_test::HAVE_X87;
using numerics_test::hex;
using numerics_test::INT_BIT;
using numerics_test::make;
using numerics_test::Random;
using numerics_test::ReferenceSweep;
using numerics_test::result_of;
using numerics_test::soft;
using numerics_test::stream_of;
using numerics_test::unusual_encoding;

// Each test makes a ReferenceSweep, draws or counts through operands, converts or compares them
// with SoftExtended, and hands the result to differs() with a lambda that does the same on the
// hardware type. The lambda runs only where the hardware exists; elsewhere differs() reports
// nothing and a mismatch surfaces as a wrong digest when the sweep is destroyed. The digest
// depends on the operands and their order, so changing this count, a source, a seed or the
// sequence of draws calls for recording again. Sources share one Random per test, passed by
// reference, and advance it as they draw.
constexpr int DRAWS = 400000;

// One draw picks the entry. Adding, removing or reordering entries changes the operands of the
// sweeps that use this function, and with them their digests.
Bits special(Random& r) {
    static const Bits specials[] = {
        make(false, 0, 0),
        make(true, 0, 0),
        make(false, 0x7fff, INT_BIT),
        make(true, 0x7fff, INT_BIT),
        make(false, 0x7fff, INT_BIT | (INT_BIT >> 1)),
        make(true, 0x7fff, INT_BIT | 5),
        make(false, 0x7ffe, ~std::uint64_t{0}),
        make(true, 0x7ffe, ~std::uint64_t{0}),
        make(false, 1, INT_BIT),
        make(false, 0, 1),
        make(true, 0, INT_BIT - 1),
        make(false, BIAS, INT_BIT),
        make(true, BIAS - 1, INT_BIT),
    };
    return specials[r.between(0, sizeof specials / sizeof specials[0] - 1)];
}

// ---- From float and double ------------------------------------------------

TEST(FromFloat, EveryPatternInAStride) {
    ReferenceSweep sweep(HAVE_X87);
    // The counter has 64 bits because a 32-bit one could never reach 2^32 and would wrap for ever.
    // The stride is odd, so the low bits run through all their values as the sign, exponent and
    // fraction advance; about 44 million patterns are tried.
    for (std::uint64_t pattern = 0; pattern < (std::uint64_t{1} << 32) && sweep.going();
         pattern += 97) {
        const float f = std::bit_cast<float>(static_cast<std::uint32_t>(pattern));
        const Bits got = numerics_test::bits_of(SoftExtended(f));
        // Only the encodings are compared, with all NaNs counted as one value, so quieting a
        // signalling NaN on the way makes no difference.
        if (const auto expected = sweep.differs(
                got, [&] { return numerics_test::bits_of(static_cast<Hardware>(f)); })) {
            ADD_FAILURE() << "float " << std::hex << pattern << ": soft " << hex(got)
                          << ", hardware " << hex(*expected);
        }
    }
}

// These are the two exponent fields where a float is not a normal number. Fractions go in steps of
// 3, about 2.8 million for each exponent and sign, starting at 0 so that both zeros and both
// infinities are included.
TEST(FromFloat, EverySubnormalAndNonNumber) {
    ReferenceSweep sweep(HAVE_X87);
    for (const std::uint32_t exponent : {0u, 0xffu}) {
        // going() is tested here and not in the outer loop; after ten failures the next exponent's
        // loop ends before its first step.
        for (std::uint32_t fraction = 0; fraction < (1u << 23) && sweep.going(); fraction += 3) {
            for (const std::uint32_t sign : {0u, 0x80000000u}) {
                const std::uint32_t pattern = sign | (exponent << 23) | fraction;
                const float f = std::bit_cast<float>(pattern);
                const Bits got = numerics_test::bits_of(SoftExtended(f));
                if (const auto expected = sweep.differs(
                        got, [&] { return numerics_test::bits_of(static_cast<Hardware>(f)); })) {
                    ADD_FAILURE() << "float " << std::hex << pattern << ": soft " << hex(got)
                                  << ", hardware " << hex(*expected);
                }
            }
        }
    }
}

struct DoubleSource {
    const char* name;
    std::uint64_t (*draw)(Random&);
};

void PrintTo(const DoubleSource& c, std::ostream* out) {
    *out << c.name;
}

const DoubleSource double_sources[] = {
    {"random_bits", [](Random& r) { return r.bits(); }},
    {"subnormals",
     [](Random& r) {
         return (r.bits() & 0x800fffffffffffffu) >> (r.coin() ? r.between(0, 51) : 0);
     }},
    {"infinities_and_nans",
     [](Random& r) {
         // The shift binds tighter than |, so the all-ones exponent field is put in last and the
         // shift cannot disturb it.
         return (r.bits() & 0x800fffffffffffffu) >> (r.coin() ? 52 : 0) | 0x7ff0000000000000u;
     }},
};

class FromDouble : public ::testing::TestWithParam<DoubleSource> {};

// A double's 53 significand bits and its exponent range both fit the extended format, so no finite
// value is rounded. Subnormal doubles become normal values here, which means the conversion has to
// shift their leading bit up to the top.
TEST_P(FromDouble, IsExact) {
    Random random(stream_of(GetParam().name));
    ReferenceSweep sweep(HAVE_X87);
    for (int i = 0; i < DRAWS && sweep.going(); ++i) {
        const std::uint64_t pattern = GetParam().draw(random);
        const double d = std::bit_cast<double>(pattern);
        const Bits got = numerics_test::bits_of(SoftExtended(d));
        if (const auto expected = sweep.differs(
                got, [&] { return numerics_test::bits_of(static_cast<Hardware>(d)); })) {
            ADD_FAILURE() << "double " << std::hex << pattern << ": soft " << hex(got)
                          << ", hardware " << hex(*expected);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Patterns, FromDouble, ::testing::ValuesIn(double_sources), CaseName());

// ---- From integers --------------------------------------------------------

TEST(FromIntegers, EdgesAndRandomWidths) {
    // LLONG_MIN has a magnitude of 2^63, which long long cannot hold as a positive number, so a
    // conversion that simply negates first would fail on it. 2^53 + 1 needs 54 bits and would lose
    // its last one if it went through double.
    const long long edges[] = {0,
                               1,
                               -1,
                               2,
                               -2,
                               3,
                               1000,
                               -1000,
                               INT_MAX,
                               INT_MIN,
                               LLONG_MAX,
                               LLONG_MIN,
                               LLONG_MAX - 1,
                               LLONG_MIN + 1,
                               1LL << 62,
                               -(1LL << 62),
                               (1LL << 53) + 1};
    ReferenceSweep sweep(HAVE_X87);
    // The edges go into the same sweep and digest as the random values below, ahead of them.
    for (const long long v : edges) {
        const Bits got = numerics_test::bits_of(SoftExtended(v));
        if (const auto expected = sweep.differs(
                got, [&] { return numerics_test::bits_of(static_cast<Hardware>(v)); })) {
            ADD_FAILURE() << v << ": soft " << hex(got) << ", hardware " << hex(*expected);
        }
    }
    // A fixed seed, so the values repeat from run to run.
    Random random(11);
    for (int i = 0; i < DRAWS && sweep.going(); ++i) {
        // The random shift spreads the values over all bit lengths; unshifted random bits would
        // nearly always be 60 or more bits long.
        const auto magnitude = static_cast<long long>(random.bits() >> random.between(0, 63));
        const long long v = random.coin() ? magnitude : -magnitude;
        // The upper half of v. For small magnitudes it is just 0 or -1.
        const int narrow = static_cast<int>(v >> 32);
        const Bits got = numerics_test::bits_of(SoftExtended(v));
        if (const auto expected = sweep.differs(
                got, [&] { return numerics_test::bits_of(static_cast<Hardware>(v)); })) {
            ADD_FAILURE() << v << ": soft " << hex(got) << ", hardware " << hex(*expected);
        }
        // The int conversion is a second result of the same step, so the digest takes the two
        // alternately.
        const Bits got_int = numerics_test::bits_of(SoftExtended(narrow));
        if (const auto expected = sweep.differs(
                got_int, [&] { return numerics_test::bits_of(static_cast<Hardware>(narrow)); })) {
            ADD_FAILURE() << "int " << narrow << ": soft " << hex(got_int) << ", hardware "
                          << hex(*expected);
        }
    }
}

// ---- To float and double --------------------------------------------------

// A binary format's precision and normal exponent range.
struct Target {
    // Counts the leading bit, which float and double do not store: 24 for float's 23 stored bits.
    int precision;
    int min_exponent;  // of the smallest normal
    int max_exponent;
};
constexpr Target FLOAT{24, -126, 127};
constexpr Target DOUBLE{53, -1022, 1023};

// Values across the target's range, from below half its smallest subnormal
// to past its largest finite value.
Bits target_range(Random& r, const Target& t) {
    // For float the lead runs from -153 to 129, while half the smallest subnormal is 2^-150 and
    // the largest finite value lies just below 2^128. Drawing the exponent first makes the
    // subnormal and overflowing ends as likely as the middle.
    const int lead =
        static_cast<int>(r.between(t.min_exponent - t.precision - 3, t.max_exponent + 2));
    return numerics_test::random_normal(r, BIAS + lead, BIAS + lead);
}

// Exactly halfway between two neighbours of the target, normal or subnormal,
// or a unit of the extended format beside it.
Bits target_halfway(Random& r, const Target& t) {
    // The lowest lead, -150 for float, is half the smallest subnormal: the tie between zero and
    // 2^-149.
    const int lead = static_cast<int>(r.between(t.min_exponent - t.precision, t.max_exponent));
    // The exponent of the target's last place at this lead. It shrinks with the lead until the
    // subnormal grid stops it: for float, lead 0 gives -23, but lead -130 gives -149, not -153.
    const int quantum = std::max(lead - t.precision + 1, t.min_exponent - t.precision + 1);
    // How many leading bits the target can hold here. For float, lead 0 keeps 24, lead -130 keeps
    // 20 and lead -150 keeps none.
    const int kept = lead - quantum + 1;  // 0 ..= precision bits
    std::uint64_t s = kept == 0 ? 0 : (r.bits() & ~(~std::uint64_t{0} >> kept));
    // INT_BIT >> kept is the first bit the target drops, worth half its last place; with all lower
    // bits clear the value is an exact tie. When kept is 0 it coincides with the leading bit.
    s |= INT_BIT | (INT_BIT >> kept);
    // Adding ~0 subtracts one, modulo 2^64.
    if (r.one_in(3)) s += r.coin() ? 1 : ~std::uint64_t{0};
    return make(r.coin(), BIAS + lead, s | INT_BIT);
}

// Where rounding up carries into the exponent: to the next binade, to the
// smallest normal from the subnormals, to infinity past the largest value.
Bits target_carries(Random& r, const Target& t) {
    // In the order of the choices: the top binade, where the carry gives infinity; the highest
    // subnormal binade, where it gives the smallest normal; and a normal binade, where the carry
    // usually reaches the next one.
    const int choices[] = {t.max_exponent, t.min_exponent - 1,
                           static_cast<int>(r.between(t.min_exponent, t.max_exponent))};
    const int lead = choices[r.between(0, 2)];
    // A run of ones from the top, 24 to 64 long for float. In a normal binade 24 ones fit exactly
    // and do not round; 25 are a tie, which goes up because the last kept bit is odd; longer runs
    // are past the tie.
    const std::uint64_t s = ~std::uint64_t{0} << r.between(0, 64 - t.precision);
    return make(r.coin(), BIAS + lead, s | INT_BIT);
}

struct NarrowingCase {
    // The name also seeds the random stream, so renaming a case changes its operands.
    std::string name;
    bool to_double;
    Bits (*draw)(Random&, const Target&);
};

void PrintTo(const NarrowingCase& c, std::ostream* out) {
    *out << c.name;
}

const NarrowingCase narrowing_cases[] = {
    {"float_random_bits", false, [](Random& r, const Target&) { return any_encoding(r); }},
    {"float_range", false, target_range},
    {"float_halfway", false, target_halfway},
    {"float_carries", false, target_carries},
    {"float_specials", false, [](Random& r, const Target&) { return special(r); }},
    {"float_unusual_encodings", false,
     [](Random& r, const Target&) { return unusual_encoding(r); }},
    {"double_random_bits", true, [](Random& r, const Target&) { return any_encoding(r); }},
    {"double_range", true, target_range},
    {"double_halfway", true, target_halfway},
    {"double_carries", true, target_carries},
    {"double_specials", true, [](Random& r, const Target&) { return special(r); }},
    {"double_unusual_encodings", true,
     [](Random& r, const Target&) { return unusual_encoding(r); }},
};

class Narrowing : public ::testing::TestWithParam<NarrowingCase> {};

TEST_P(Narrowing, RoundsOnceAsTheHardwareDoes) {
    const NarrowingCase& c = GetParam();
    Random random(stream_of(c.name));
    ReferenceSweep sweep(HAVE_X87);
    // Both results become 64-bit words through result_of, so float and double targets share one
    // type for the comparison and the digest.
    const auto narrowed = [&c](auto x) {
        return c.to_double ? result_of(static_cast<double>(x)) : result_of(static_cast<float>(x));
    };
    for (int i = 0; i < DRAWS && sweep.going(); ++i) {
        // The target given to the source must be the one narrowed() converts to, or the ties would
        // fall in the wrong place; both follow to_double.
        const Bits x = c.draw(random, c.to_double ? DOUBLE : FLOAT);
        const std::uint64_t got = narrowed(soft(x));
        if (const auto expected = sweep.differs(got, [&] { return narrowed(hard(x)); })) {
            ADD_FAILURE() << hex(x) << ": soft " << std::hex << got << ", hardware " << *expected;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Values, Narrowing, ::testing::ValuesIn(narrowing_cases), CaseName());

// ---- To integers (in range: the logic converts whole numbers it knows fit) --

struct IntegerCase {
    const char* name;
    int width;  // 32 or 64
    bool whole;
};

void PrintTo(const IntegerCase& c, std::ostream* out) {
    *out << c.name;
}

const IntegerCase integer_cases[] = {
    {"whole_long_longs", 64, true},
    {"long_longs_with_fractions", 64, false},
    {"whole_ints", 32, true},
    {"ints_with_fractions", 32, false},
};

class ToInteger : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(ToInteger, TruncatesAsTheHardwareDoes) {
    const IntegerCase& c = GetParam();
    Random random(stream_of(c.name));
    ReferenceSweep sweep(HAVE_X87);
    // Casting an int to 64 unsigned bits extends its sign, so both widths give the same word for
    // the same number and the failure message can cast it back.
    const auto truncated = [&c](auto x) {
        return static_cast<std::uint64_t>(c.width == 64 ? static_cast<long long>(x)
                                                        : static_cast<int>(x));
    };
    for (int i = 0; i < DRAWS && sweep.going(); ++i) {
        // Lead exponent below the width, so the truncated value fits.
        const int lead = static_cast<int>(random.between(c.whole ? 0 : -3, c.width - 2));
        // Setting the top bit makes lead the value's true exponent. Without whole, a lead of -3 to
        // -1 gives magnitudes below 1, which truncate to 0.
        std::uint64_t s = random.bits() | INT_BIT;
        // With exponent lead, the top lead + 1 bits are the integer part: lead 3 keeps four bits.
        // The bound on lead keeps the shift below 64, where it would be undefined.
        if (c.whole && lead < 63) s &= ~(~std::uint64_t{0} >> (lead + 1));  // no fraction bits
        const Bits x = make(random.coin(), BIAS + lead, s);
        const std::uint64_t got = truncated(soft(x));
        if (const auto expected = sweep.differs(got, [&] { return truncated(hard(x)); })) {
            ADD_FAILURE() << hex(x) << ": soft " << static_cast<long long>(got) << ", hardware "
                          << static_cast<long long>(*expected);
        }
    }
    // The sweep's leads stop at width - 2, so the minimum values, with lead width - 1, are checked
    // apart. They have plain constants to match and need neither hardware nor record.
    EXPECT_EQ(static_cast<long long>(soft(make(true, BIAS + 63, INT_BIT))), LLONG_MIN);
    EXPECT_EQ(static_cast<int>(soft(make(true, BIAS + 31, INT_BIT))), INT_MIN);
    // All ones at exponent 30 is just short of 2^31: it truncates to INT_MAX, while rounding to
    // nearest would leave the range of int.
    EXPECT_EQ(static_cast<int>(soft(make(false, BIAS + 30, ~std::uint64_t{0}))), INT_MAX);
}

INSTANTIATE_TEST_SUITE_P(Values, ToInteger, ::testing::ValuesIn(integer_cases), CaseName());

// ---- rint --------------------------------------------------------------------

struct RintSource {
    const char* name;
    Bits (*draw)(Random&);
};

void PrintTo(const RintSource& c, std::ostream* out) {
    *out << c.name;
}

// The first source runs from 1/8, which rounds to zero, to beyond 2^63, where the last bit is
// worth at least 1 and rint must return its operand unchanged.
const RintSource rint_sources[] = {
    {"around_whole_numbers",
     [](Random& r) { return numerics_test::random_normal(r, BIAS - 3, BIAS + 66); }},
    {"halfway",
     [](Random& r) {
         // k + 1/2 exactly: the bit worth 1/2 set and nothing below it.
         const int lead = static_cast<int>(r.between(-1, 62));
         // Keeps the lead + 1 integer bits. With lead 1 two bits stay and the next line sets the
         // one worth 1/2, giving 2.5 or 3.5. With lead -1 none stay and the result is 1/2 itself.
         std::uint64_t s = (r.bits() | INT_BIT) & ~(~std::uint64_t{0} >> (lead + 1));
         s |= INT_BIT >> (lead + 1);
         if (r.one_in(4)) s += r.coin() ? 1 : ~std::uint64_t{0};
         return make(r.coin(), BIAS + lead, s | INT_BIT);
     }},
    {"random_bits", any_encoding},
    {"denormals", numerics_test::random_denormal},
    {"specials", special},
    {"unusual_encodings", unusual_encoding},
};

class Rint : public ::testing::TestWithParam<RintSource> {};

// The encodings are compared, so a small negative operand must give -0 and not +0.
TEST_P(Rint, RoundsTiesToEvenAsTheHardwareDoes) {
    Random random(stream_of(GetParam().name));
    ReferenceSweep sweep(HAVE_X87);
    for (int i = 0; i < DRAWS && sweep.going(); ++i) {
        const Bits x = GetParam().draw(random);
        const Bits got = numerics_test::bits_of(rint(soft(x)));
        if (const auto expected = sweep.differs(
                got, [&] { return numerics_test::bits_of(numerics_test::rint_of(hard(x))); })) {
            ADD_FAILURE() << "rint(" << hex(x) << "): soft " << hex(got) << ", hardware "
                          << hex(*expected);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Values, Rint, ::testing::ValuesIn(rint_sources), CaseName());

// ---- Comparisons ---------------------------------------------------------------

struct ComparisonSource {
    const char* name;
    std::pair<Bits, Bits> (*draw)(Random&);
};

void PrintTo(const ComparisonSource& c, std::ostream* out) {
    *out << c.name;
}

const ComparisonSource comparison_sources[] = {
    {"random_bits",
     [](Random& r) {
         // The braces fix the order of the two draws, left to right. In the parentheses of a
         // constructor call the order would be up to the compiler, and so would the operands and
         // the digest.
         return std::pair{any_encoding(r), any_encoding(r)};
     }},
    {"equal_or_adjacent",
     [](Random& r) {
         const Bits a = r.coin() ? any_encoding(r) : special(r);
         Bits b = a;
         switch (r.between(0, 3)) {
             case 0:
                 break;
             case 1:
                 // Flipping the sign gives opposite values of equal magnitude; for a zero it gives
                 // the pair +0 and -0, which must compare equal.
                 b.sign_exponent ^= 0x8000;
                 break;
             case 2:
                 b.significand += 1;
                 break;
             default:
                 b.significand -= 1;
                 break;
         }
         // A step of one can carry out of or borrow from the leading bit, and a nonzero exponent
         // needs that bit set. An all-ones significand plus one thus becomes the bottom of its own
         // binade, and an infinity moved either way becomes a NaN. Exponent 0 is left alone, since
         // denormals have the bit clear.
         if ((b.sign_exponent & 0x7fff) != 0) b.significand |= INT_BIT;
         return std::pair{a, b};
     }},
    {"specials",
     [](Random& r) {
         return std::pair{special(r), r.coin() ? special(r) : any_encoding(r)};
     }},
    {"unusual_encodings",
     [](Random& r) {
         return std::pair{unusual_encoding(r), r.coin() ? special(r) : any_encoding(r)};
     }},
};

class Comparison : public ::testing::TestWithParam<ComparisonSource> {};

TEST_P(Comparison, AllSixOperatorsAsTheHardwareDoes) {
    Random random(stream_of(GetParam().name));
    ReferenceSweep sweep(HAVE_X87);
    // Packs the six answers into one word, == in bit 0 up to >= in bit 5. Equal operands give 1 +
    // 8 + 32 = 41, less 2 + 4 + 8 = 14, greater 2 + 16 + 32 = 50, and a NaN on either side leaves
    // only !=, 2.
    const auto compared = [](auto x, auto y) {
        return static_cast<std::uint64_t>((x == y) | (x != y) << 1 | (x < y) << 2 | (x <= y) << 3 |
                                          (x > y) << 4 | (x >= y) << 5);
    };
    for (int i = 0; i < DRAWS && sweep.going(); ++i) {
        auto [first, second] = GetParam().draw(random);
        // Some sources put their unusual operand first, so the swap brings it to the right-hand
        // side as well.
        if (random.coin()) std::swap(first, second);
        // Plain variables for the lambda below to capture; C++17 does not allow capturing
        // structured bindings.
        const Bits a = first, b = second;
        const std::uint64_t got = compared(soft(a), soft(b));
        if (const auto expected = sweep.differs(got, [&] { return compared(hard(a), hard(b)); })) {
            ADD_FAILURE() << hex(a) << " vs " << hex(b) << ": soft ==,!=,<,<=,>,>= bits " << got
                          << ", hardware " << *expected;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Pairs, Comparison, ::testing::ValuesIn(comparison_sources), CaseName());

}  // namespace
