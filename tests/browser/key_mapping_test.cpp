/*
 * Checks how a browser's key-down event becomes a PC keystroke, a fullscreen toggle or nothing,
 * and whether the browser's own action is held back. Two tables run events through
 * meaning_of_key_down, one for keystrokes and one for Alt+Enter. The last test compares the
 * browser's table of extended keys with the window's table and the PC's.
 */
#include "platform/browser/key_mapping.h"

#include <gtest/gtest.h>

#include <set>
#include <string_view>

#include "platform/window/key_mapping.h"
#include "tests/support/case_name.h"
#include "tests/support/pc_extended_keys.h"

namespace browser {
namespace {

// An empty expected value means that the event gives no keystroke; prevented tells whether the
// browser's default action must be suppressed.
struct KeyDownCase {
    const char* name;
    KeyDown event;
    std::optional<KeyString> expected;
    bool prevented;
};

void PrintTo(const KeyDownCase& row, std::ostream* out) {
    *out << row.name;
}

// Extended keys are given by scan code, such as 75 for the left arrow, and ordinary ones by
// character code, such as 13 for Enter.
KeyString ext(std::uint8_t scan) {
    return KeyString::extended(scan);
}
KeyString ord(std::uint8_t code) {
    return KeyString::ordinary(code);
}

class KeyDownMapping : public testing::TestWithParam<KeyDownCase> {};

TEST_P(KeyDownMapping, GivesThePcKeystrokeAndKeepsTheBrowserOutOfIt) {
    const auto& c = GetParam();
    const KeyDownMeaning meaning = meaning_of_key_down(c.event);
    EXPECT_FALSE(meaning.toggles_fullscreen);
    EXPECT_EQ(meaning.key.has_value(), c.expected.has_value());
    // The EXPECT above does not end the test, so both values are checked before they are
    // dereferenced.
    if (meaning.key && c.expected) {
        EXPECT_TRUE(*meaning.key == *c.expected);
    }
    EXPECT_EQ(meaning.prevent_default, c.prevented);
}

// Ctrl with a letter gives its place in the alphabet in either case, c as 3 and Z as 26, and
// leaves the browser's shortcut alone. Ctrl with another character gives nothing, but Ctrl and Alt
// together are taken as AltGr, so the character counts as typed. In each row here, the browser's
// action is prevented exactly when a keystroke results, except for those Ctrl letters.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyDownMapping,
    testing::Values(
        KeyDownCase{"Enter", {.key = "Enter"}, ord(13), true},
        KeyDownCase{"Escape", {.key = "Escape"}, ord(27), true},
        KeyDownCase{"Backspace", {.key = "Backspace"}, ord(8), true},
        KeyDownCase{"Tab_keeps_the_focus", {.key = "Tab"}, ord(9), true},
        KeyDownCase{"Left_does_not_scroll", {.key = "ArrowLeft"}, ext(75), true},
        KeyDownCase{"Right", {.key = "ArrowRight"}, ext(77), true},
        KeyDownCase{"Space_does_not_scroll", {.key = " "}, ord(' '), true},
        KeyDownCase{"Shifted_letter_as_typed", {.key = "Q"}, ord('Q'), true},
        KeyDownCase{"Tilde", {.key = "~"}, ord('~'), true},
        KeyDownCase{"F1", {.key = "F1"}, ext(59), true},
        KeyDownCase{"F10", {.key = "F10"}, ext(68), true},
        KeyDownCase{"F12", {.key = "F12"}, ext(134), true},
        KeyDownCase{"F11_stays_the_browsers", {.key = "F11"}, std::nullopt, false},
        KeyDownCase{"Held_key_repeats", {.key = "ArrowLeft", .repeat = true}, ext(75), true},
        KeyDownCase{"Ctrl_letter_types_its_code", {.key = "c", .ctrl = true}, ord(3), false},
        KeyDownCase{"Ctrl_shift_letter_too", {.key = "Z", .ctrl = true}, ord(26), false},
        KeyDownCase{"Ctrl_digit_nothing", {.key = "1", .ctrl = true}, std::nullopt, false},
        KeyDownCase{"Ctrl_bracket_nothing", {.key = "[", .ctrl = true}, std::nullopt, false},
        KeyDownCase{"Ctrl_at_sign_nothing", {.key = "@", .ctrl = true}, std::nullopt, false},
        KeyDownCase{
            "AltGr_character_as_typed", {.key = "@", .ctrl = true, .alt = true}, ord('@'), true},
        KeyDownCase{"Meta_letter_is_the_browsers", {.key = "r", .meta = true}, std::nullopt, false},
        KeyDownCase{"Accented_letter_nothing", {.key = "\xC3\xA9"}, std::nullopt, false},
        KeyDownCase{"Modifier_alone_nothing", {.key = "Shift"}, std::nullopt, false},
        KeyDownCase{"Dead_key_nothing", {.key = "Dead"}, std::nullopt, false},
        KeyDownCase{"Unidentified_nothing", {.key = "Unidentified"}, std::nullopt, false}),
    CaseName{});

struct FullscreenCase {
    const char* name;
    KeyDown event;
    bool toggles;
};

class FullscreenKey : public testing::TestWithParam<FullscreenCase> {};

// A held Alt+Enter must not flip the screen back and forth, so a repeat toggles nothing. It still
// gives no keystroke and is still kept from the browser, unlike Enter alone, which gives code 13.
TEST_P(FullscreenKey, IsTheHostsAndNeverAKeystroke) {
    const auto& c = GetParam();
    const KeyDownMeaning meaning = meaning_of_key_down(c.event);
    EXPECT_EQ(meaning.toggles_fullscreen, c.toggles);
    EXPECT_FALSE(meaning.key.has_value());
    EXPECT_TRUE(meaning.prevent_default);
}

INSTANTIATE_TEST_SUITE_P(
    AltEnter, FullscreenKey,
    testing::Values(FullscreenCase{"pressed", {.key = "Enter", .alt = true}, true},
                    FullscreenCase{
                        "held_toggles_once", {.key = "Enter", .alt = true, .repeat = true}, false}),
    CaseName{});

// The browser's table gives every extended key the scan code of the one PC
// table, and so the same keystroke as the window's table does.
TEST(ExtendedKeyNames, CoverThePcTableAsTheWindowDoes) {
    std::set<std::uint8_t> browser_codes;
    for (const auto& row : EXTENDED_KEY_NAMES) {
        // Inserting a code that is already there returns false, which exposes two names for one
        // scan code.
        EXPECT_TRUE(browser_codes.insert(row.scan_code).second) << row.name << " twice";
        const KeyDownMeaning meaning = meaning_of_key_down({.key = row.name});
        // Ends the test before an empty key would be dereferenced.
        ASSERT_TRUE(meaning.key.has_value()) << row.name;
        EXPECT_TRUE(*meaning.key == KeyString::extended(row.scan_code)) << row.name;
    }
    std::set<std::uint8_t> window_codes;
    for (const auto& row : window::EXTENDED_KEY_CODES) window_codes.insert(row.scan_code);
    // Sets compare without regard to the tables' order. As each browser row must give a keystroke
    // and F11 gives none, equality also means that the window's table has no F11.
    EXPECT_EQ(browser_codes, window_codes);
    for (const auto& key : PC_EXTENDED_KEYS) {
        // F11 is the one PC key allowed to be absent, in line with its row in the table above.
        if (key.scan_code == keys::function(11)) continue;  // the browser's own fullscreen key
        EXPECT_TRUE(browser_codes.count(key.scan_code)) << key.name << " has no key value";
    }
}

}  // namespace
}  // namespace browser
