#pragma once

#include <cstdint>
#include <optional>

// The PC's key codes, which every host's key mapping gives the program: the
// character code of a key that types one, and the scan code of an extended
// key, which arrives as 0 and then the scan code.
namespace keys {

inline constexpr std::uint8_t BACKSPACE = 8;
inline constexpr std::uint8_t TAB = 9;
inline constexpr std::uint8_t ENTER = 13;
inline constexpr std::uint8_t ESC = 27;

inline constexpr std::uint8_t SCAN_HOME = 71;
inline constexpr std::uint8_t SCAN_UP = 72;
inline constexpr std::uint8_t SCAN_PAGE_UP = 73;
inline constexpr std::uint8_t SCAN_LEFT = 75;   // "K"
inline constexpr std::uint8_t SCAN_RIGHT = 77;  // "M"
inline constexpr std::uint8_t SCAN_END = 79;
inline constexpr std::uint8_t SCAN_DOWN = 80;
inline constexpr std::uint8_t SCAN_PAGE_DOWN = 81;
inline constexpr std::uint8_t SCAN_INSERT = 82;
inline constexpr std::uint8_t SCAN_DELETE = 83;

// The scan code of function key F`number`, F1 to F12; 0, which is no key's
// scan code, for any other number. F1 to F10 are consecutive; F11 and F12
// came later and lie apart from them.
constexpr std::uint8_t function(int number) {
    constexpr int F1 = 59;
    constexpr int F11 = 133;
    if (number >= 1 && number <= 10) return static_cast<std::uint8_t>(F1 + number - 1);
    if (number == 11 || number == 12) return static_cast<std::uint8_t>(F11 + number - 11);
    return 0;
}

// The control character that Ctrl held with a letter types, either case: 1
// for A to 26 for Z. Nothing else held with Ctrl types a character here.
constexpr std::optional<std::uint8_t> control_of(char32_t character) {
    if (character >= U'a' && character <= U'z') {
        return static_cast<std::uint8_t>(character - U'a' + 1);
    }
    if (character >= U'A' && character <= U'Z') {
        return static_cast<std::uint8_t>(character - U'A' + 1);
    }
    return std::nullopt;
}

// The printable ASCII characters, space to tilde, each typed as its own code.
inline constexpr char32_t FIRST_PRINTABLE = U' ';
inline constexpr char32_t LAST_PRINTABLE = U'~';
constexpr bool is_printable(char32_t character) {
    return character >= FIRST_PRINTABLE && character <= LAST_PRINTABLE;
}

}  // namespace keys
