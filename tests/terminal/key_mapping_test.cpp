/*
 * Checks that map_terminal_key turns what ncurses delivers, a character or a key code, into the
 * keystroke a PC would give. Rows built as KeyCase values feed one parameterised test, which
 * compares both the kind and the key of the result. A last test walks the mapping's own table,
 * extended_key_codes, and holds it against PC_EXTENDED_KEYS, so that a key missing from either one
 * shows.
 */
#include "platform/terminal/key_mapping.h"

#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>

#include "platform/terminal/ncurses_api.h"
#include "tests/support/case_name.h"
#include "tests/support/pc_extended_keys.h"

namespace terminal {
namespace {

struct KeyCase {
    const char* name;
    // Says how to read code: a character when false, one of ncurses' KEY_ constants when true.
    bool is_key_code;
    int code;
    TerminalKey::Kind kind;
    KeyString key;
};

// GoogleTest finds this through the namespace of KeyCase, so a failure shows the row's name
// instead of the struct's raw bytes.
void PrintTo(const KeyCase& key_case, std::ostream* out) {
    *out << key_case.name;
}

class TerminalKeyMapping : public ::testing::TestWithParam<KeyCase> {};

TEST_P(TerminalKeyMapping, GivesThePcKeystroke) {
    const KeyCase& c = GetParam();
    const TerminalKey mapped = map_terminal_key(c.is_key_code, static_cast<wint_t>(c.code));
    EXPECT_EQ(mapped.kind, c.kind);
    EXPECT_EQ(mapped.key, c.key);
}

constexpr auto KEYSTROKE = TerminalKey::Kind::keystroke;
constexpr auto NONE = TerminalKey::Kind::none;

KeyCase character(const char* name, int code, std::uint8_t pc_code) {
    return {name, false, code, KEYSTROKE, KeyString::ordinary(pc_code)};
}
KeyCase extended(const char* name, int code, std::uint8_t scan_code) {
    return {name, true, code, KEYSTROKE, KeyString::extended(scan_code)};
}
// The key is compared too, so an ignored input must come back with a default KeyString as well as
// with kind none.
KeyCase ignored(const char* name, bool is_key_code, int code) {
    return {name, is_key_code, code, NONE, {}};
}

// 'K' is 75, the number that left has as a scan code, and must still come out as an ordinary key.
// Both 8 and 127 give backspace, while a line feed stays 10 and is not turned into return's 13.
INSTANTIATE_TEST_SUITE_P(
    Characters, TerminalKeyMapping,
    ::testing::Values(character("return", '\r', 13), character("escape", 27, 27),
                      character("tab", '\t', 9), character("backspace_as_bs", 8, 8),
                      character("backspace_as_del", 127, 8), character("ctrl_a", 1, 1),
                      character("ctrl_j_stays_line_feed", '\n', 10),
                      character("ctrl_z_character", 26, 26), character("space", ' ', 32),
                      character("capital_k_is_not_left", 'K', 75), character("small_m", 'm', 109),
                      character("tilde", '~', 126), ignored("nul", false, 0),
                      ignored("e_acute", false, 0xE9), ignored("braille", false, 0x2801)),
    CaseName{});

// Function keys can't all be reckoned by one sum: f1 to f10 are 58 plus their number, but f11 is
// 133, not 69. Enter and backspace arrive as key codes yet give ordinary keys.
INSTANTIATE_TEST_SUITE_P(
    KeyCodes, TerminalKeyMapping,
    ::testing::Values(extended("up", KEY_UP, 72), extended("down", KEY_DOWN, 80),
                      extended("left", KEY_LEFT, 75), extended("right", KEY_RIGHT, 77),
                      extended("home", KEY_HOME, 71), extended("end", KEY_END, 79),
                      extended("page_up", KEY_PPAGE, 73), extended("page_down", KEY_NPAGE, 81),
                      extended("insert", KEY_IC, 82), extended("delete", KEY_DC, 83),
                      extended("keypad_home", KEY_A1, 71), extended("keypad_page_up", KEY_A3, 73),
                      extended("keypad_end", KEY_C1, 79), extended("keypad_page_down", KEY_C3, 81),
                      extended("f1", KEY_F(1), 59), extended("f5", KEY_F(5), 63),
                      extended("f10", KEY_F(10), 68), extended("f11", KEY_F(11), 133),
                      extended("f12", KEY_F(12), 134),
                      KeyCase{"keypad_enter", true, KEY_ENTER, KEYSTROKE, KeyString::ordinary(13)},
                      KeyCase{"backspace_key", true, KEY_BACKSPACE, KEYSTROKE,
                              KeyString::ordinary(8)},
                      KeyCase{"resize", true, KEY_RESIZE, TerminalKey::Kind::redraw, {}},
                      ignored("f13", true, KEY_F(13)), ignored("f0", true, KEY_F(0)),
                      ignored("keypad_centre", true, KEY_B2), ignored("back_tab", true, KEY_BTAB),
                      ignored("mouse", true, KEY_MOUSE)),
    CaseName{});

// Every row of the terminal's table gives its PC key through the mapping,
// and the table covers every extended key of the PC.
TEST(ExtendedKeyTable, CoversEveryPcExtendedKey) {
    std::set<std::uint8_t> mapped;
    for (const auto& row : extended_key_codes()) {
        const TerminalKey key = map_terminal_key(true, static_cast<wint_t>(row.code));
        EXPECT_EQ(key.kind, TerminalKey::Kind::keystroke) << row.code;
        EXPECT_EQ(key.key, KeyString::extended(row.scan_code)) << row.code;
        // Key codes can share a scan code, as KEY_HOME and KEY_A1 both give 71; the set counts it
        // once.
        mapped.insert(row.scan_code);
    }
    for (const auto& pc : PC_EXTENDED_KEYS) EXPECT_EQ(mapped.count(pc.scan_code), 1u) << pc.name;
    // With each PC key found above, equal sizes leave no room for a scan code that
    // PC_EXTENDED_KEYS lacks.
    EXPECT_EQ(mapped.size(), std::size(PC_EXTENDED_KEYS));
}

}  // namespace
}  // namespace terminal
