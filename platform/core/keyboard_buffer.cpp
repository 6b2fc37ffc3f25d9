/*
 * A ring of keys: with `first_` 13 and `count_` 4, the next goes to index 17 % 15 = 2.
 */
#include "platform/core/keyboard_buffer.h"

bool KeyboardBuffer::push(const KeyString& key) {
    if (key.empty() || count_ == CAPACITY) return false;
    keys_[(first_ + count_) % CAPACITY] = key;
    ++count_;
    return true;
}

KeyString KeyboardBuffer::take() {
    if (count_ == 0) return {};
    KeyString key = keys_[first_];
    first_ = (first_ + 1) % CAPACITY;
    --count_;
    return key;
}
