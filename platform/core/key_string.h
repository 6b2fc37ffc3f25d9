#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The result of a key poll: empty when no key waits, one byte (the character
// code) for an ordinary key, or two bytes (0, then the scan code) for an
// extended key such as an arrow.
class KeyString {
  public:
    KeyString() = default;

    static KeyString ordinary(std::uint8_t character) { return KeyString(character); }
    static KeyString extended(std::uint8_t scan_code) { return KeyString(0, scan_code); }

    bool empty() const { return size_ == 0; }
    std::size_t size() const { return size_; }
    std::uint8_t operator[](std::size_t index) const { return bytes_[index]; }

    // The one-byte substring that starts at the second byte equals `byte`; a
    // string shorter than two bytes has no such substring and matches nothing.
    bool second_byte_is(std::uint8_t byte) const { return size_ >= 2 && bytes_[1] == byte; }

    friend bool operator==(const KeyString& a, const KeyString& b) {
        return a.size_ == b.size_ && (a.size_ < 1 || a.bytes_[0] == b.bytes_[0]) &&
               (a.size_ < 2 || a.bytes_[1] == b.bytes_[1]);
    }

  private:
    explicit KeyString(std::uint8_t first) : bytes_{first, 0}, size_(1) {}
    KeyString(std::uint8_t first, std::uint8_t second) : bytes_{first, second}, size_(2) {}

    std::array<std::uint8_t, 2> bytes_{};
    std::uint8_t size_ = 0;
};

// Character codes and PC scan codes shared by every host's key mapping.
namespace keys {
inline constexpr std::uint8_t BACKSPACE = 8;
inline constexpr std::uint8_t TAB = 9;
inline constexpr std::uint8_t ENTER = 13;
inline constexpr std::uint8_t ESC = 27;
inline constexpr std::uint8_t SCAN_F1 = 59;  // F1 to F10 are consecutive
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
inline constexpr std::uint8_t SCAN_F11 = 133;
inline constexpr std::uint8_t SCAN_F12 = 134;

// The PC's extended keys that the hosts report, as 0 and the scan code: the
// cursor block and the function keys.
struct ExtendedKey {
    const char* name;
    std::uint8_t scan_code;
};
inline constexpr ExtendedKey EXTENDED_KEYS[] = {
    {"Up", SCAN_UP},         {"Down", SCAN_DOWN},      {"Left", SCAN_LEFT},
    {"Right", SCAN_RIGHT},   {"Home", SCAN_HOME},      {"End", SCAN_END},
    {"PgUp", SCAN_PAGE_UP},  {"PgDn", SCAN_PAGE_DOWN}, {"Insert", SCAN_INSERT},
    {"Delete", SCAN_DELETE}, {"F1", SCAN_F1},          {"F2", SCAN_F1 + 1},
    {"F3", SCAN_F1 + 2},     {"F4", SCAN_F1 + 3},      {"F5", SCAN_F1 + 4},
    {"F6", SCAN_F1 + 5},     {"F7", SCAN_F1 + 6},      {"F8", SCAN_F1 + 7},
    {"F9", SCAN_F1 + 8},     {"F10", SCAN_F1 + 9},     {"F11", SCAN_F11},
    {"F12", SCAN_F12},
};
}  // namespace keys
