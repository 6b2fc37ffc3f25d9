#pragma once

#include "platform/console/input_bytes.h"
#include "platform/core/key_source.h"

namespace console {

// Keys typed on the screen (a window, or the terminal itself), through the
// PC's 15-key keyboard buffer. The fatal path's wait takes one raw key from
// the terminal on `terminal_fd` (no echo, no line editing), also after a stop
// and continue, with the line settings put back on every way out, a signal
// that ends the process included.
class TypedKeys final : public KeySource {
  public:
    explicit TypedKeys(int terminal_fd, std::chrono::milliseconds slice = WAIT_SLICE)
        : terminal_fd_(terminal_fd), slice_(slice) {}

    KeyboardBuffer* typed_keys() override { return &buffer_; }
    std::optional<KeyString> poll(const KeepAnswering& keep_answering) override;
    void wait_for_any_key(const KeepAnswering& keep_answering) override;

  private:
    int terminal_fd_;
    std::chrono::milliseconds slice_;
    KeyboardBuffer buffer_;
};

}  // namespace console
