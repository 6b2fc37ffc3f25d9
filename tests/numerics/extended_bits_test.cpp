// How each extended type hands over its bits, held against bit patterns
// written out: the other suites read and make values through these
// conversions, so a fault in them would pass there unseen.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "numerics/extended_math.h"
#include "numerics/soft_extended.h"

namespace {

using extended::detail::ExtendedBits;

struct KnownBits {
    const char* name;
    long double value;
    ExtendedBits bits;
};

constexpr long double INFINITE = std::numeric_limits<long double>::infinity();

constexpr KnownBits LONG_DOUBLES[] = {
    {"one", 1.0L, {0x3fff, 0x8000000000000000}},
    {"minus two and a half", -2.5L, {0xc000, 0xa000000000000000}},
    {"a tenth", 0.1L, {0x3ffb, 0xcccccccccccccccd}},
    {"pi", 3.14159265358979323846264338327950288L, {0x4000, 0xc90fdaa22168c235}},
    {"minus zero", -0.0L, {0x8000, 0}},
    {"the largest", LDBL_MAX, {0x7ffe, 0xffffffffffffffff}},
    {"the smallest normal", LDBL_MIN, {0x0001, 0x8000000000000000}},
    {"the smallest denormal", LDBL_TRUE_MIN, {0x0000, 0x0000000000000001}},
    {"minus infinity", -INFINITE, {0xffff, 0x8000000000000000}},
};

std::string hex(ExtendedBits b) {
    char text[40];
    std::snprintf(text, sizeof text, "%04x:%016llx", b.sign_exponent,
                  static_cast<unsigned long long>(b.significand));
    return text;
}

#if LDBL_MANT_DIG == 64
using HardwareFormat = extended::detail::FormatOf<long double>;

TEST(LongDoubleBits, AreTheX87Encoding) {
    for (const KnownBits& known : LONG_DOUBLES) {
        EXPECT_EQ(hex(HardwareFormat::to_bits(known.value)), hex(known.bits)) << known.name;
        const long double made = HardwareFormat::from_bits(known.bits);
        EXPECT_TRUE(made == known.value && std::signbit(made) == std::signbit(known.value))
            << known.name;
    }
}

// A NaN's payload and sign come through both ways untouched.
TEST(LongDoubleBits, KeepANansPayload) {
    const ExtendedBits payload{0xffff, 0xc000000000012345};
    const long double nan = HardwareFormat::from_bits(payload);
    EXPECT_TRUE(std::isnan(nan));
    EXPECT_EQ(hex(HardwareFormat::to_bits(nan)), hex(payload));
}
#endif

using SoftFormat = extended::detail::FormatOf<SoftExtended>;

// The software type from a double: exact, the double's 53 bits at the top of
// the significand.
TEST(SoftExtendedBits, AreTheX87EncodingOfADouble) {
    const struct {
        const char* name;
        double value;
        ExtendedBits bits;
    } doubles[] = {
        {"one", 1.0, {0x3fff, 0x8000000000000000}},
        {"minus two and a half", -2.5, {0xc000, 0xa000000000000000}},
        {"a tenth", 0.1, {0x3ffb, 0xccccccccccccd000}},
        {"minus zero", -0.0, {0x8000, 0}},
        {"the smallest normal", DBL_MIN, {0x3c01, 0x8000000000000000}},
        {"the smallest denormal", DBL_TRUE_MIN, {0x3bcd, 0x8000000000000000}},
        {"infinity", std::numeric_limits<double>::infinity(), {0x7fff, 0x8000000000000000}},
    };
    for (const auto& known : doubles) {
        EXPECT_EQ(hex(SoftFormat::to_bits(SoftExtended(known.value))), hex(known.bits))
            << known.name;
        EXPECT_EQ(static_cast<double>(SoftFormat::from_bits(known.bits)), known.value)
            << known.name;
    }
}

}  // namespace
