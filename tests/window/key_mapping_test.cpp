/*
 * Checks how an SDL key press or a piece of typed text becomes PC keystrokes. A press goes through
 * meaning_of_key_down, whose answer holds an optional keystroke and flags for the window's own
 * actions, toggling fullscreen and saving a screenshot; text goes through keys_of_text, which
 * gives one keystroke for each printable ASCII character. The two paths must not overlap: a press
 * that also arrives as text has to give no keystroke, or the character would be typed twice. The
 * last test walks the mapping's own tables, so a row added there is checked without a new case
 * here.
 */
#include "platform/window/key_mapping.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/support/case_name.h"
#include "tests/support/pc_extended_keys.h"

namespace window {
namespace {

// With the scancode left unknown, a case passes only if the mapping can tell the key from its key
// code and modifiers. The keypad's cursor cases give a scancode as well.
SDL_Keysym key(SDL_Keycode sym, Uint16 mod = KMOD_NONE,
               SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN) {
    SDL_Keysym keysym{};
    keysym.sym = sym;
    keysym.mod = mod;
    keysym.scancode = scancode;
    return keysym;
}

struct KeyDownCase {
    const char* name;
    SDL_Keysym keysym;
    // Empty where the press must give no keystroke, because it comes as text or means nothing to
    // the program.
    std::optional<KeyString> expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// KeyDownCase.
void PrintTo(const KeyDownCase& row, std::ostream* out) {
    *out << row.name;
}

class KeyDownMapping : public testing::TestWithParam<KeyDownCase> {};

TEST_P(KeyDownMapping, GivesThePcKeystroke) {
    const auto& c = GetParam();
    // False says that this is the first press and not the repeat of a held key.
    const auto meaning = meaning_of_key_down(c.keysym, false);
    EXPECT_FALSE(meaning.toggles_fullscreen);
    // Both asserts stop the test early: this one before an absent key is dereferenced, the next
    // before the loop indexes past a shorter keystroke.
    ASSERT_EQ(meaning.key.has_value(), c.expected.has_value());
    if (c.expected) {
        ASSERT_EQ(meaning.key->size(), c.expected->size());
        for (std::size_t i = 0; i < c.expected->size(); ++i) {
            EXPECT_EQ((*meaning.key)[i], (*c.expected)[i]) << "byte " << i;
        }
    }
}

KeyString ext(std::uint8_t scan) {
    return KeyString::extended(scan);
}
KeyString ord(std::uint8_t code) {
    return KeyString::ordinary(code);
}

// Ctrl with a letter gives the letter's place in the alphabet, so A is 1, C is 3 and Z is 26, and
// Shift makes no difference. F1 to F10 follow one another from 59, so F5 is 63 and F10 is 68, but
// F12 is 134, outside that run. Num Lock decides what a keypad key means: without it keypad 4
// gives 75, the same as Left; with it the digit comes as text and the press gives nothing.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyDownMapping,
    testing::Values(
        KeyDownCase{"Return", key(SDLK_RETURN), ord(13)},
        KeyDownCase{"KeypadEnter", key(SDLK_KP_ENTER), ord(13)},
        KeyDownCase{"Escape", key(SDLK_ESCAPE), ord(27)},
        KeyDownCase{"Backspace", key(SDLK_BACKSPACE), ord(8)},
        KeyDownCase{"Tab", key(SDLK_TAB), ord(9)},
        KeyDownCase{"CtrlA", key(SDLK_a, KMOD_LCTRL), ord(1)},
        KeyDownCase{"CtrlZ", key(SDLK_z, KMOD_RCTRL), ord(26)},
        KeyDownCase{"CtrlShiftC", key(SDLK_c, KMOD_LCTRL | KMOD_LSHIFT), ord(3)},
        KeyDownCase{"CtrlAltLetterIsAltGrText", key(SDLK_q, KMOD_LCTRL | KMOD_RALT), std::nullopt},
        KeyDownCase{"CtrlDigitGivesNothing", key(SDLK_1, KMOD_LCTRL), std::nullopt},
        KeyDownCase{"CtrlBracketGivesNothing", key(SDLK_LEFTBRACKET, KMOD_LCTRL), std::nullopt},
        KeyDownCase{"CtrlBackquoteGivesNothing", key(SDLK_BACKQUOTE, KMOD_LCTRL), std::nullopt},
        KeyDownCase{"LetterAloneComesAsText", key(SDLK_a), std::nullopt},
        KeyDownCase{"DigitAloneComesAsText", key(SDLK_5), std::nullopt},
        KeyDownCase{"Up", key(SDLK_UP), ext(72)}, KeyDownCase{"Down", key(SDLK_DOWN), ext(80)},
        KeyDownCase{"Left", key(SDLK_LEFT), ext(75)},
        KeyDownCase{"Right", key(SDLK_RIGHT), ext(77)},
        KeyDownCase{"ShiftLeftStillLeft", key(SDLK_LEFT, KMOD_LSHIFT), ext(75)},
        KeyDownCase{"Home", key(SDLK_HOME), ext(71)}, KeyDownCase{"End", key(SDLK_END), ext(79)},
        KeyDownCase{"PageUp", key(SDLK_PAGEUP), ext(73)},
        KeyDownCase{"PageDown", key(SDLK_PAGEDOWN), ext(81)},
        KeyDownCase{"Insert", key(SDLK_INSERT), ext(82)},
        KeyDownCase{"Delete", key(SDLK_DELETE), ext(83)}, KeyDownCase{"F1", key(SDLK_F1), ext(59)},
        KeyDownCase{"F5", key(SDLK_F5), ext(63)}, KeyDownCase{"F10", key(SDLK_F10), ext(68)},
        KeyDownCase{"F12", key(SDLK_F12), ext(134)},
        KeyDownCase{"KeypadLeftNumLockOff", key(SDLK_KP_4, KMOD_NONE, SDL_SCANCODE_KP_4), ext(75)},
        KeyDownCase{"KeypadRightNumLockOff", key(SDLK_KP_6, KMOD_NONE, SDL_SCANCODE_KP_6), ext(77)},
        KeyDownCase{"KeypadUpNumLockOff", key(SDLK_KP_8, KMOD_NONE, SDL_SCANCODE_KP_8), ext(72)},
        KeyDownCase{"KeypadDeleteNumLockOff",
                    key(SDLK_KP_PERIOD, KMOD_NONE, SDL_SCANCODE_KP_PERIOD), ext(83)},
        KeyDownCase{"KeypadDigitNumLockOnComesAsText", key(SDLK_KP_4, KMOD_NUM, SDL_SCANCODE_KP_4),
                    std::nullopt},
        KeyDownCase{"KeypadFiveGivesNothing", key(SDLK_KP_5, KMOD_NONE, SDL_SCANCODE_KP_5),
                    std::nullopt},
        KeyDownCase{"ShiftAlone", key(SDLK_LSHIFT, KMOD_LSHIFT), std::nullopt},
        KeyDownCase{"CtrlAlone", key(SDLK_RCTRL, KMOD_RCTRL), std::nullopt},
        KeyDownCase{"CtrlBreak", key(SDLK_PAUSE, KMOD_LCTRL), std::nullopt},
        KeyDownCase{"CapsLock", key(SDLK_CAPSLOCK), std::nullopt}),
    CaseName{});

TEST(HostKeys, AltEnterAndF11ToggleFullscreenAndNeverReachTheProgram) {
    // Either Alt key counts, and so does the keypad's Enter. F11 toggles with Shift held too.
    for (const auto& keysym :
         {key(SDLK_RETURN, KMOD_LALT), key(SDLK_RETURN, KMOD_RALT), key(SDLK_KP_ENTER, KMOD_LALT),
          key(SDLK_F11), key(SDLK_F11, KMOD_LSHIFT)}) {
        const auto meaning = meaning_of_key_down(keysym, false);
        EXPECT_TRUE(meaning.toggles_fullscreen) << keysym.sym;
        EXPECT_FALSE(meaning.key.has_value()) << keysym.sym;
    }
}

TEST(HostKeys, PrintScreenSavesAScreenshotAndNeverReachesTheProgram) {
    // Modifiers must not turn the key into something else, so the messages below print the
    // modifiers, the one thing that differs between these presses.
    for (const auto& keysym :
         {key(SDLK_PRINTSCREEN), key(SDLK_PRINTSCREEN, KMOD_LSHIFT),
          key(SDLK_PRINTSCREEN, KMOD_LCTRL), key(SDLK_PRINTSCREEN, KMOD_NUM)}) {
        const auto meaning = meaning_of_key_down(keysym, false);
        EXPECT_TRUE(meaning.saves_screenshot) << keysym.mod;
        EXPECT_FALSE(meaning.toggles_fullscreen) << keysym.mod;
        EXPECT_FALSE(meaning.key.has_value()) << keysym.mod;
    }
    // The flag must stay clear for other keys, the other host key and an ordinary one alike.
    EXPECT_FALSE(meaning_of_key_down(key(SDLK_F11), false).saves_screenshot);
    EXPECT_FALSE(meaning_of_key_down(key(SDLK_RETURN), false).saves_screenshot);
}

TEST(HostKeys, HeldPrintScreenSavesOnlyOnce) {
    // True marks a repeat, as SDL reports while a key is held down. Acting on it would save one
    // picture after another, and the repeat must not fall through to the program as a keystroke
    // either.
    const auto repeated = meaning_of_key_down(key(SDLK_PRINTSCREEN), true);
    EXPECT_FALSE(repeated.saves_screenshot);
    EXPECT_FALSE(repeated.key.has_value());
}

TEST(HostKeys, HeldHostKeyTogglesOnlyOnce) {
    // If repeats counted, holding the key would switch fullscreen on and off until it was let go.
    const auto repeated = meaning_of_key_down(key(SDLK_F11), true);
    EXPECT_FALSE(repeated.toggles_fullscreen);
    EXPECT_FALSE(repeated.key.has_value());
}

TEST(HostKeys, HeldOrdinaryKeyRepeats) {
    // Ignoring repeats is for host keys alone: a held Left must go on giving 75, or holding it
    // would move just once.
    const auto repeated = meaning_of_key_down(key(SDLK_LEFT), true);
    ASSERT_TRUE(repeated.key.has_value());
    EXPECT_EQ(*repeated.key, KeyString::extended(75));
}

TEST(TextInput, PrintableAsciiCharactersInOrder) {
    const auto typed = keys_of_text("aZ 9~!");
    const std::string expected = "aZ 9~!";
    ASSERT_EQ(typed.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(typed[i], KeyString::ordinary(static_cast<std::uint8_t>(expected[i]))) << i;
    }
}

// The literal is cut after each group of escapes because a hex escape takes in all the hex digits
// that follow it: without the cut, \xA9 and the letter b would be read as one escape.
TEST(TextInput, OtherCharactersGiveNothingAndDoNotBreakTheRest) {
    // U+00E9, U+20AC and an emoji (four bytes), between ASCII letters; DEL
    // and a control character are not printable either.
    const auto typed = keys_of_text(
        "a\xC3\xA9"
        "b\xE2\x82\xAC"
        "c\xF0\x9F\x98\x80\x7F\x01"
        "d");
    // Four keystrokes from fourteen bytes: the nine bytes of the three longer characters, DEL and
    // the control character gave none, and the letter after each group was not swallowed with it.
    ASSERT_EQ(typed.size(), 4u);
    EXPECT_EQ(typed[0], KeyString::ordinary('a'));
    EXPECT_EQ(typed[1], KeyString::ordinary('b'));
    EXPECT_EQ(typed[2], KeyString::ordinary('c'));
    EXPECT_EQ(typed[3], KeyString::ordinary('d'));
    EXPECT_TRUE(keys_of_text("").empty());
}

// Every row of the window's tables gives its PC key through the mapping, and
// together the tables cover every extended key of the PC but F11, which is the
// window's own fullscreen key.
TEST(ExtendedKeyTables, CoverEveryPcExtendedKeyButTheFullscreenKey) {
    std::set<std::uint8_t> mapped;
    for (const auto& row : EXTENDED_KEY_CODES) {
        const auto meaning = meaning_of_key_down(key(row.code), false);
        // An empty key compares unequal to a keystroke, so a row the mapping does not know fails
        // here without being dereferenced.
        EXPECT_EQ(meaning.key, KeyString::extended(row.scan_code)) << SDL_GetKeyName(row.code);
        mapped.insert(row.scan_code);
    }
    // Kept apart from the first set because keypad keys share codes with the cursor keys, such as
    // 75 for Left and for keypad 4, which would hide duplicates within one table.
    std::set<std::uint8_t> keypad;
    for (const auto& row : KEYPAD_KEY_CODES) {
        // With an unknown key code, the scancode is all the mapping has to go by.
        const auto meaning = meaning_of_key_down(key(SDLK_UNKNOWN, KMOD_NONE, row.code), false);
        EXPECT_EQ(meaning.key, KeyString::extended(row.scan_code)) << row.code;
        keypad.insert(row.scan_code);
    }
    for (const auto& pc : PC_EXTENDED_KEYS) {
        // F11 has to be missing from the table, hence a count of 0 for it and 1 for the others.
        EXPECT_EQ(mapped.count(pc.scan_code), pc.scan_code == keys::function(11) ? 0u : 1u)
            << pc.name;
    }
    // A set drops duplicates, so it ends up smaller than the table when two rows share a scan
    // code.
    EXPECT_EQ(mapped.size(), std::size(EXTENDED_KEY_CODES)) << "two keys give the same code";
    EXPECT_EQ(keypad.size(), std::size(KEYPAD_KEY_CODES)) << "two keypad keys give the same code";
}

}  // namespace
}  // namespace window
