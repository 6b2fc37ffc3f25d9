/*
 * Checks the value type for a key and the ring that stores keys until the program takes them. A
 * key string is empty, one ordinary byte, or an extended key of two bytes, and the tests keep
 * these apart even when their bytes look alike. The ring hands keys back oldest first, refuses a
 * key when full and answers with an empty string when it has none.
 */
#include "platform/core/keyboard_buffer.h"

#include <gtest/gtest.h>

#include "platform/core/key_string.h"

namespace {

// 'K' is both a letter and the second byte of the Left arrow, so the length must be looked at
// before the byte.
TEST(KeyStringSecondByte, OnlyTwoByteKeysHaveOne) {
    const struct {
        const char* name;
        KeyString key;
        bool matches_k;
    } rows[] = {
        {"empty", KeyString{}, false},
        {"letter K typed", KeyString::ordinary('K'), false},
        {"NUL typed", KeyString::ordinary(0), false},
        {"Left arrow", KeyString::extended('K'), true},
        {"Right arrow", KeyString::extended('M'), false},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(row.key.second_byte_is('K'), row.matches_k) << row.name;
    }
}

TEST(KeyStringEquality, ComparesLengthAndBytes) {
    EXPECT_EQ(KeyString::ordinary(13), KeyString::ordinary(13));
    EXPECT_NE(KeyString::ordinary(13), KeyString::ordinary(27));
    EXPECT_NE(KeyString::ordinary(0), KeyString{});
    EXPECT_NE(KeyString::ordinary(0), KeyString::extended(0));
    EXPECT_NE(KeyString::extended('K'), KeyString::extended('M'));
    EXPECT_EQ(KeyString{}, KeyString{});
}

// 120 keys pass through a ring that holds 15; the bytes run from 1 to 120, so none repeats.
TEST(KeyboardBuffer, TakesKeysInTheOrderTypedAcrossWrapAround) {
    KeyboardBuffer buffer;
    std::uint8_t next_typed = 1, next_taken = 1;
    // Keep it part full while typing and taking, so the ring wraps many times.
    for (int round = 0; round < 40; ++round) {
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(buffer.push(KeyString::ordinary(next_typed++)));
        for (int i = 0; i < 3; ++i) EXPECT_EQ(buffer.take(), KeyString::ordinary(next_taken++));
    }
    EXPECT_TRUE(buffer.take().empty());
}

TEST(KeyboardBuffer, HoldsFifteenAndDropsTheSixteenth) {
    KeyboardBuffer buffer;
    for (std::uint8_t k = 1; k <= 15; ++k) EXPECT_TRUE(buffer.push(KeyString::ordinary(k)));
    // The refused key must not push out an older one: the loop below still finds 1 to 15.
    EXPECT_FALSE(buffer.push(KeyString::ordinary(99)));
    for (std::uint8_t k = 1; k <= 15; ++k) EXPECT_EQ(buffer.take(), KeyString::ordinary(k));
    EXPECT_TRUE(buffer.take().empty());
    // Room again once taken.
    EXPECT_TRUE(buffer.push(KeyString::ordinary(99)));
}

}  // namespace
