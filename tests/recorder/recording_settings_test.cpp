/*
 * Holds the reading of a typed recording length and of a typed picture size to examples of what is
 * taken and what is refused. Both functions return a variant, either the value or a string with
 * the refusal, so each check first asks which of the two is held and only then takes it out.
 * Lengths run as a table of cases, sizes in a single test.
 */
#include "platform/recorder/recording_settings.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/case_name.h"

namespace {

using recorder::length_in_refreshes;
using recorder::scale_of_size;

struct LengthCase {
    std::string name;
    std::string typed;
    long refreshes;  // 0: refused
};

void PrintTo(const LengthCase& c, std::ostream* out) {
    *out << c.name;
}

class RecordingLength : public testing::TestWithParam<LengthCase> {};

TEST_P(RecordingLength, IsInRefreshesOrRefused) {
    const auto length = length_in_refreshes(GetParam().typed);
    // 0 is free to mean refused because an accepted length is at least 1: even 0.001 s, which is
    // 0.06 refreshes, gives 1.
    if (GetParam().refreshes == 0) {
        ASSERT_TRUE(std::holds_alternative<std::string>(length));
        EXPECT_NE(std::get<std::string>(length).find("'" + GetParam().typed + "'"),
                  std::string::npos)
            << "names what was typed: " << std::get<std::string>(length);
    } else {
        // The streamed get runs only when the assertion fails, when the string is what the variant
        // holds. Run on a success it would throw.
        ASSERT_TRUE(std::holds_alternative<long>(length)) << std::get<std::string>(length);
        EXPECT_EQ(std::get<long>(length), GetParam().refreshes);
    }
}

// A second is 60 refreshes: 2.5 s gives 150, and 0.025 s is 1.5, which goes up to 2. One day,
// 86400 x 60 = 5184000, is still taken, and half a second more is refused.
INSTANTIATE_TEST_SUITE_P(
    Lengths, RecordingLength,
    testing::Values(LengthCase{"WholeSeconds", "45", 2700}, LengthCase{"AHalf", "2.5", 150},
                    LengthCase{"UnderARefreshIsOne", "0.001", 1},
                    LengthCase{"ToTheNearestRefresh", "0.025", 2},
                    LengthCase{"ADay", "86400", 5184000}, LengthCase{"Zero", "0", 0},
                    LengthCase{"BelowZero", "-3", 0}, LengthCase{"Empty", "", 0},
                    LengthCase{"NotANumber", "abc", 0}, LengthCase{"WithAUnit", "45s", 0},
                    LengthCase{"Exponent", "1e3", 0}, LengthCase{"Infinite", "inf", 0},
                    LengthCase{"OverADay", "86400.5", 0}),
    CaseName{});

TEST(RecordingSize, IsOneOfTwo) {
    const auto enlarged = scale_of_size("1600x1200");
    ASSERT_TRUE(std::holds_alternative<recorder::PixelScale>(enlarged));
    // The factors differ across and down: 1600 / 320 = 5 and 1200 / 200 = 6.
    EXPECT_EQ(std::get<recorder::PixelScale>(enlarged), (recorder::PixelScale{5, 6}));
    const auto page = scale_of_size("320x200");
    ASSERT_TRUE(std::holds_alternative<recorder::PixelScale>(page));
    EXPECT_EQ(std::get<recorder::PixelScale>(page), (recorder::PixelScale{1, 1}));
    // The text has to match exactly: a capital X or a space at the end is enough for a refusal.
    for (const char* refused : {"640x400", "1600X1200", "", "1600x1200 "}) {
        const auto size = scale_of_size(refused);
        ASSERT_TRUE(std::holds_alternative<std::string>(size)) << refused;
        EXPECT_EQ(std::get<std::string>(size),
                  "'" + std::string(refused) + "' is not 1600x1200 or 320x200");
    }
}

}  // namespace
