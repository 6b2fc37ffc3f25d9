// extended.h as the logic uses it. This file is built twice: as it stands,
// where Extended is the hardware's long double (SoftExtended where long
// double is not the x87 format), and with SPINDLES_SOFT_EXTENDED, where it is
// SoftExtended; in both, the logic's kinds of computation must give the bits
// that the x87 long double gives: the hardware's where it is there, else its
// results recorded on x86-64.

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <type_traits>

#include "numerics/extended.h"
#include "tests/numerics/extended_support.h"
#include "tests/numerics/reference_sweep.h"

namespace {

using numerics_test::Hardware;
using numerics_test::HAVE_X87;
using numerics_test::Random;
using numerics_test::ReferenceSweep;
using numerics_test::result_of;

#if defined(SPINDLES_SOFT_EXTENDED) || LDBL_MANT_DIG != 64
static_assert(std::is_same_v<Extended, SoftExtended>);
#else
static_assert(std::is_same_v<Extended, long double>);
#endif

// Kinds of computation the logic does between stores, for any extended type T.
template <class T>
float rotated_x(float x, float y, float angle) {
    const T a = static_cast<T>(angle);
    const T s = extended::sin(a), c = extended::cos(a);
    return static_cast<float>(static_cast<T>(x) * c - static_cast<T>(y) * s);
}

template <class T>
float heading(float dx, float dy) {
    const T ratio = static_cast<T>(dy) / static_cast<T>(dx);
    return static_cast<float>(extended::atan(ratio));
}

template <class T>
float length(float dx, float dy) {
    const T x = static_cast<T>(dx), y = static_cast<T>(dy);
    return static_cast<float>(extended::sqrt(x * x + y * y));
}

// World to pixel: (world - origin) * scale, rounded to a whole number.
template <class T>
int pixel(double world, double origin, double scale) {
    const T v = (static_cast<T>(world) - static_cast<T>(origin)) * static_cast<T>(scale);
    return static_cast<int>(extended::rint(v));
}

template <class T>
double pixel_as_double(double world, double origin, double scale) {
    const T v = (static_cast<T>(world) - static_cast<T>(origin)) * static_cast<T>(scale);
    return static_cast<double>(extended::rint(v));
}

// Uniform in (-range, range). The product is worked out in SoftExtended so
// that every target draws the same operands: x87's excess precision would
// round some double products differently.
double random_double(Random& r, double range) {
    return static_cast<double>(SoftExtended(r.unit() * 2 - 1) * SoftExtended(range));
}
float random_float(Random& r, double range) {
    return static_cast<float>(SoftExtended(random_double(r, range)));
}

TEST(ExtendedType, RotationGivesTheHardwareBits) {
    Random random(21);
    ReferenceSweep sweep(HAVE_X87);
    for (int i = 0; i < 100000 && sweep.going(); ++i) {
        const float x = random_float(random, 400), y = random_float(random, 400),
                    a = random_float(random, 8);
        const std::uint64_t got = result_of(rotated_x<Extended>(x, y, a));
        if (const auto expected =
                sweep.differs(got, [&] { return result_of(rotated_x<Hardware>(x, y, a)); })) {
            ADD_FAILURE() << x << " " << y << " " << a << ": " << got << ", hardware " << *expected;
        }
    }
}

TEST(ExtendedType, HeadingAndLengthGiveTheHardwareBits) {
    Random random(22);
    ReferenceSweep sweep(HAVE_X87);
    for (int i = 0; i < 100000 && sweep.going(); ++i) {
        const float dx = random.one_in(10) ? 600.0f : random_float(random, 600);
        const float dy =
            random.one_in(10) ? (random.coin() ? 0.0f : -0.0f) : random_float(random, 600);
        const std::uint64_t got_heading = result_of(heading<Extended>(dx, dy));
        if (const auto expected =
                sweep.differs(got_heading, [&] { return result_of(heading<Hardware>(dx, dy)); })) {
            ADD_FAILURE() << "heading " << dx << " " << dy << ": " << got_heading << ", hardware "
                          << *expected;
        }
        const std::uint64_t got_length = result_of(length<Extended>(dx, dy));
        if (const auto expected =
                sweep.differs(got_length, [&] { return result_of(length<Hardware>(dx, dy)); })) {
            ADD_FAILURE() << "length " << dx << " " << dy << ": " << got_length << ", hardware "
                          << *expected;
        }
    }
}

TEST(ExtendedType, HeadingOfZeroKeepsItsSign) {
    EXPECT_EQ(std::bit_cast<std::uint32_t>(heading<Extended>(600.0f, 0.0f)), 0x00000000u);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(heading<Extended>(600.0f, -0.0f)), 0x80000000u);
}

TEST(ExtendedType, PixelsGiveTheHardwareWholeNumbers) {
    Random random(23);
    ReferenceSweep sweep(HAVE_X87);
    for (int i = 0; i < 100000 && sweep.going(); ++i) {
        const double world = random_double(random, 1000);
        const double origin = random_double(random, 10);
        // Half-pixel scales put many products exactly on a tie.
        const double scale =
            random.coin() ? 0.5 * static_cast<double>(random.between(1, 16)) : random.unit() * 4;
        const double on_tie = random.coin() ? world : std::rint(world * 4) / 4;
        const auto got = static_cast<std::uint64_t>(pixel<Extended>(on_tie, origin, scale));
        if (const auto expected = sweep.differs(got, [&] {
                return static_cast<std::uint64_t>(pixel<Hardware>(on_tie, origin, scale));
            })) {
            ADD_FAILURE() << on_tie << " " << origin << " " << scale << ": " << got << ", hardware "
                          << *expected;
        }
        const std::uint64_t got_double =
            result_of(pixel_as_double<Extended>(on_tie, origin, scale));
        if (const auto expected = sweep.differs(got_double, [&] {
                return result_of(pixel_as_double<Hardware>(on_tie, origin, scale));
            })) {
            ADD_FAILURE() << on_tie << " " << origin << " " << scale
                          << " as a double: " << got_double << ", hardware " << *expected;
        }
    }
}

TEST(ExtendedType, PixelTiesGoToEven) {
    EXPECT_EQ(pixel<Extended>(2.5, 0, 1), 2);
    EXPECT_EQ(pixel<Extended>(3.5, 0, 1), 4);
    EXPECT_EQ(pixel<Extended>(-2.5, 0, 1), -2);
    EXPECT_EQ(pixel<Extended>(0.25, 0, 2), 0);
    EXPECT_EQ(pixel<Extended>(300.0, 0.5, 1), 300);  // 299.5
}

TEST(ExtendedType, ConversionsInAreExact) {
    EXPECT_EQ(static_cast<float>(extended::from(0.1f)), 0.1f);
    EXPECT_EQ(static_cast<double>(extended::from(0.1)), 0.1);
    EXPECT_EQ(static_cast<long long>(extended::from(LLONG_MIN)), LLONG_MIN);
    EXPECT_EQ(static_cast<long long>(extended::from(LLONG_MAX)), LLONG_MAX);
    EXPECT_EQ(static_cast<int>(extended::from(INT_MIN)), INT_MIN);
    // 0.1f widened keeps every bit: its difference from 0.1 is not lost.
    EXPECT_TRUE(extended::from(0.1f) != extended::from(0.1));
    EXPECT_TRUE(extended::fabs(extended::from(-0.1f)) == extended::from(0.1f));
}

}  // namespace
