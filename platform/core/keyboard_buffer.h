#pragma once

#include <cstddef>

#include "platform/core/key_string.h"

// The keystrokes typed and not yet polled, oldest first. Like a PC's, it holds
// at most 15; a keystroke that finds it full is dropped.
class KeyboardBuffer {
  public:
    static constexpr std::size_t CAPACITY = 15;

    // False when the keystroke was dropped because the buffer is full.
    bool push(const KeyString& key);
    // The oldest keystroke, removed; empty when none waits.
    KeyString take();
    std::size_t size() const { return count_; }
    void clear() { count_ = 0; }

  private:
    KeyString keys_[CAPACITY];
    std::size_t first_ = 0;
    std::size_t count_ = 0;
};
