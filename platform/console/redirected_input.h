#pragma once

#include "platform/console/input_bytes.h"
#include "platform/core/key_source.h"

namespace console {

// Standard input that is not a terminal, as the source of keys: each poll
// takes exactly its next byte, waiting for it, so that a given input always
// gives the same run; its end ends the program. An input that cannot be read
// raises IllegalFunctionCall, the error in its place; the fatal path's wait
// then ends at once. Keys typed on the screen are ignored.
class RedirectedInput final : public KeySource {
  public:
    explicit RedirectedInput(int fd, std::chrono::milliseconds slice = WAIT_SLICE)
        : fd_(fd), slice_(slice) {}

    KeyboardBuffer* typed_keys() override { return nullptr; }
    std::optional<KeyString> poll(const KeepAnswering& keep_answering) override;
    void wait_for_any_key(const KeepAnswering& keep_answering) override;

  private:
    int fd_;
    std::chrono::milliseconds slice_;
};

}  // namespace console
