#pragma once

#include <initializer_list>
#include <utility>
#include <vector>

#include "platform/core/key_source.h"

namespace memory {

// Thrown when a run reaches the poll limit a test set: the test stopped it,
// not the program.
struct RunStopped {};

// Keys from a script: each is typed just before a chosen poll is served and
// goes through the real 15-key keyboard buffer; the input may end at a chosen
// poll, as redirected input does.
class ScriptedKeys final : public KeySource {
  public:
    // `key` is typed just before poll number `poll` (counted from 1).
    void key_arrives(long poll, KeyString key);
    // Typed before the program starts: taken by the first polls.
    void type(std::initializer_list<KeyString> keys);
    // Poll number `poll` finds the input ended.
    void end_input_at(long poll) { end_poll_ = poll; }
    // Poll number `polls + 1` throws RunStopped.
    void stop_after_polls(long polls) { poll_limit_ = polls; }

    KeyboardBuffer* typed_keys() override { return &buffer_; }
    std::optional<KeyString> poll(const KeepAnswering& keep_answering) override;
    // A key is struck at once.
    void wait_for_any_key(const KeepAnswering& keep_answering) override;

    long polls() const { return polls_; }
    // Keystrokes that found the keyboard buffer full.
    long dropped_keys() const { return dropped_keys_; }
    long fatal_waits() const { return fatal_waits_; }

  private:
    KeyboardBuffer buffer_;
    std::vector<std::pair<long, KeyString>> arrivals_;  // in order of arrival
    std::size_t next_arrival_ = 0;
    long end_poll_ = -1;
    long poll_limit_ = -1;
    long polls_ = 0;
    long dropped_keys_ = 0;
    long fatal_waits_ = 0;
};

}  // namespace memory
