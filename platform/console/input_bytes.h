#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "platform/core/key_source.h"

namespace console {

// Reads exactly one byte of `fd`, waiting for it if none has arrived yet (a
// pipe). While it waits, `keep_answering` runs every `slice`, so that the
// screen keeps answering; without one it simply blocks. Empty at the end of
// the input, or when `fd` cannot be read at all (closed, a directory).
std::optional<std::uint8_t> read_one_byte(int fd, const KeySource::KeepAnswering& keep_answering,
                                          std::chrono::milliseconds slice);

// How often a waiting read lets the screen answer.
inline constexpr std::chrono::milliseconds WAIT_SLICE{4};

}  // namespace console
