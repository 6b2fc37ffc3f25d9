#include "platform/console/redirected_input.h"

namespace console {

std::optional<KeyString> RedirectedInput::poll(const KeepAnswering& keep_answering) {
    const auto byte = read_one_byte(fd_, keep_answering, slice_);
    if (!byte) return std::nullopt;
    return KeyString::ordinary(*byte);
}

void RedirectedInput::wait_for_any_key(const KeepAnswering& keep_answering) {
    read_one_byte(fd_, keep_answering, slice_);
}

}  // namespace console
