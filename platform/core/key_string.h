#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The codes a key string carries come with it.
#include "platform/core/pc_keys.h"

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
