#include "platform/console/redirected_input.h"

#include <cstring>
#include <string>

#include "platform/core/illegal_function_call.h"

namespace console {

std::optional<KeyString> RedirectedInput::poll(const KeepAnswering& keep_answering) {
    const InputRead got = read_one_byte(fd_, keep_answering, slice_);
    if (got.byte) return KeyString::ordinary(*got.byte);
    // Only a real end is the end of the input: a failure must not end the
    // program as if it had succeeded.
    if (got.error != 0) {
        throw IllegalFunctionCall(std::string("in poll_key: standard input cannot be read: ") +
                                  std::strerror(got.error));
    }
    return std::nullopt;
}

void RedirectedInput::wait_for_any_key(const KeepAnswering& keep_answering) {
    read_one_byte(fd_, keep_answering, slice_);
}

}  // namespace console
