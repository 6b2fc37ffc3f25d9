#include "platform/core/pc_keys.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <set>

#include "tests/support/case_name.h"

namespace {

struct FunctionKeyCase {
    const char* name;
    int number;
    std::uint8_t scan_code;
};

void PrintTo(const FunctionKeyCase& c, std::ostream* out) {
    *out << c.name;
}

class FunctionKey : public testing::TestWithParam<FunctionKeyCase> {};

TEST_P(FunctionKey, HasThePcScanCode) {
    EXPECT_EQ(keys::function(GetParam().number), GetParam().scan_code);
}

// F10 and F11 are where the codes jump; past either end there is no key.
INSTANTIATE_TEST_SUITE_P(
    Numbers, FunctionKey,
    testing::Values(FunctionKeyCase{"F1", 1, 59}, FunctionKeyCase{"F2", 2, 60},
                    FunctionKeyCase{"F5", 5, 63}, FunctionKeyCase{"F10", 10, 68},
                    FunctionKeyCase{"F11", 11, 133}, FunctionKeyCase{"F12", 12, 134},
                    FunctionKeyCase{"F0_is_none", 0, 0}, FunctionKeyCase{"F13_is_none", 13, 0},
                    FunctionKeyCase{"negative_is_none", -1, 0},
                    FunctionKeyCase{"F69_is_none", 69, 0}),
    CaseName{});

// A host reports a function key and a cursor key as the same kind of
// keystroke, so no code may stand for two keys.
TEST(FunctionKeys, EachHasACodeOfItsOwnApartFromTheCursorBlock) {
    std::set<std::uint8_t> codes{keys::SCAN_HOME,  keys::SCAN_UP,        keys::SCAN_PAGE_UP,
                                 keys::SCAN_LEFT,  keys::SCAN_RIGHT,     keys::SCAN_END,
                                 keys::SCAN_DOWN,  keys::SCAN_PAGE_DOWN, keys::SCAN_INSERT,
                                 keys::SCAN_DELETE};
    ASSERT_EQ(codes.size(), 10u);
    for (int number = 1; number <= 12; ++number) {
        EXPECT_TRUE(codes.insert(keys::function(number)).second) << "F" << number;
    }
}

struct CharacterCase {
    const char* name;
    char32_t character;
    std::optional<std::uint8_t> control;
    bool printable;
};

void PrintTo(const CharacterCase& c, std::ostream* out) {
    *out << c.name;
}

class Character : public testing::TestWithParam<CharacterCase> {};

TEST_P(Character, TypesItsControlCharacterWithCtrlAndItselfWhenPrintable) {
    const CharacterCase& c = GetParam();
    EXPECT_EQ(keys::control_of(c.character), c.control);
    EXPECT_EQ(keys::is_printable(c.character), c.printable);
}

constexpr std::optional<std::uint8_t> NONE = std::nullopt;

INSTANTIATE_TEST_SUITE_P(Letters, Character,
                         testing::Values(CharacterCase{"small_a", U'a', 1, true},
                                         CharacterCase{"small_m", U'm', 13, true},
                                         CharacterCase{"small_z", U'z', 26, true},
                                         CharacterCase{"capital_a", U'A', 1, true},
                                         CharacterCase{"capital_z", U'Z', 26, true}),
                         CaseName{});

// The neighbours of the letters are not letters: Ctrl with them types nothing.
INSTANTIATE_TEST_SUITE_P(
    NotLetters, Character,
    testing::Values(CharacterCase{"at_sign_before_capital_a", U'@', NONE, true},
                    CharacterCase{"bracket_after_capital_z", U'[', NONE, true},
                    CharacterCase{"backquote_before_small_a", U'`', NONE, true},
                    CharacterCase{"brace_after_small_z", U'{', NONE, true},
                    CharacterCase{"digit", U'1', NONE, true},
                    CharacterCase{"control_character", U'\x01', NONE, false},
                    CharacterCase{"e_acute", U'\u00E9', NONE, false},
                    // A code that a truncation to a byte would take for a letter.
                    CharacterCase{"wide_code_ending_in_small_a", U'\u0161', NONE, false},
                    CharacterCase{"host_key_code_ending_in_capital_r", 0x40000052, NONE, false}),
    CaseName{});

// Space and tilde are the ends of the printable range; what lies just beyond
// them is not printable.
INSTANTIATE_TEST_SUITE_P(
    PrintableEnds, Character,
    testing::Values(CharacterCase{"nul", U'\0', NONE, false},
                    CharacterCase{"unit_separator_below_space", U'\x1F', NONE, false},
                    CharacterCase{"space", U' ', NONE, true},
                    CharacterCase{"tilde", U'~', NONE, true},
                    CharacterCase{"delete_above_tilde", U'\x7F', NONE, false},
                    CharacterCase{"no_break_space", U'\u00A0', NONE, false},
                    CharacterCase{"wide_code_ending_in_space", U'\u0120', NONE, false}),
    CaseName{});

}  // namespace
