// extended.h as the logic uses it. This file is built twice: as it stands,
// where Extended is the hardware's long double, and with
// SPINDLES_SOFT_EXTENDED, where it is SoftExtended; in both, the logic's kinds
// of computation must give the bits that long double gives.

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <type_traits>

#include "numerics/extended.h"
#include "tests/numerics/extended_support.h"

namespace {

using numerics_test::Random;

#if defined(SPINDLES_SOFT_EXTENDED)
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

float random_float(Random& r, double range) {
    return static_cast<float>((r.unit() * 2 - 1) * range);
}

TEST(ExtendedType, RotationGivesTheHardwareBits) {
    Random random(21);
    for (int i = 0; i < 100000; ++i) {
        const float x = random_float(random, 400), y = random_float(random, 400),
                    a = random_float(random, 8);
        ASSERT_EQ(std::bit_cast<std::uint32_t>(rotated_x<Extended>(x, y, a)),
                  std::bit_cast<std::uint32_t>(rotated_x<long double>(x, y, a)))
            << x << " " << y << " " << a;
    }
}

TEST(ExtendedType, HeadingAndLengthGiveTheHardwareBits) {
    Random random(22);
    for (int i = 0; i < 100000; ++i) {
        const float dx = random.one_in(10) ? 600.0f : random_float(random, 600);
        const float dy =
            random.one_in(10) ? (random.coin() ? 0.0f : -0.0f) : random_float(random, 600);
        ASSERT_EQ(std::bit_cast<std::uint32_t>(heading<Extended>(dx, dy)),
                  std::bit_cast<std::uint32_t>(heading<long double>(dx, dy)))
            << dx << " " << dy;
        ASSERT_EQ(std::bit_cast<std::uint32_t>(length<Extended>(dx, dy)),
                  std::bit_cast<std::uint32_t>(length<long double>(dx, dy)))
            << dx << " " << dy;
    }
}

TEST(ExtendedType, HeadingOfZeroKeepsItsSign) {
    EXPECT_EQ(std::bit_cast<std::uint32_t>(heading<Extended>(600.0f, 0.0f)), 0x00000000u);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(heading<Extended>(600.0f, -0.0f)), 0x80000000u);
}

TEST(ExtendedType, PixelsGiveTheHardwareWholeNumbers) {
    Random random(23);
    for (int i = 0; i < 100000; ++i) {
        const double world = (random.unit() * 2 - 1) * 1000;
        const double origin = (random.unit() * 2 - 1) * 10;
        // Half-pixel scales put many products exactly on a tie.
        const double scale =
            random.coin() ? 0.5 * static_cast<double>(random.between(1, 16)) : random.unit() * 4;
        const double on_tie = random.coin() ? world : std::rint(world * 4) / 4;
        ASSERT_EQ(pixel<Extended>(on_tie, origin, scale), pixel<long double>(on_tie, origin, scale))
            << on_tie << " " << origin << " " << scale;
        ASSERT_EQ(pixel_as_double<Extended>(on_tie, origin, scale),
                  pixel_as_double<long double>(on_tie, origin, scale));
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
