#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

namespace window {

// What `program` writes to its standard output when run with `argument`:
// found on the PATH and started with no shell, its standard input and error
// /dev/null, every signal at its default and none blocked. Nothing when it
// cannot be started, writes more than `most` bytes, ends with a status
// other than 0 or by a signal, or has not ended within `wait`; it is then
// killed. The caller is held for `wait` at most.
std::optional<std::string> output_of(const std::string& program, const std::string& argument,
                                     std::chrono::milliseconds wait, std::size_t most);

}  // namespace window
