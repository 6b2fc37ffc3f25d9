#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "platform/core/key_source.h"

namespace console {

// What one read of the input gave: a byte, or none at its end, or none and
// the error that keeps it from being read (errno: a directory, a number
// open for writing only or not open at all).
struct InputRead {
    std::optional<std::uint8_t> byte;
    int error = 0;
};

// Reads exactly one byte of `fd`, waiting for it if none has arrived yet (a
// pipe). While it waits, `keep_answering` runs every `slice`, so that the
// screen keeps answering; without one it simply blocks.
InputRead read_one_byte(int fd, const KeySource::KeepAnswering& keep_answering,
                        std::chrono::milliseconds slice);

// How often a waiting read lets the screen answer.
inline constexpr std::chrono::milliseconds WAIT_SLICE{4};

}  // namespace console
