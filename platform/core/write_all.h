#pragma once

#include <cstddef>
#include <string_view>

// Writes all of `bytes` to `fd`, as far as it will take them: a write that a
// signal interrupts (EINTR), or that a non-blocking descriptor has no room
// for yet (EAGAIN), is tried again, and any other error ends it. A
// descriptor that takes nothing (a terminal held by flow control, a full pipe
// nobody reads) must not hold the process for ever, a crashing one
// restoring its terminal included: after 64 tries that wrote nothing it
// gives up on the rest. True when every byte was written.
// Async-signal-safe, for a signal handler.
bool write_all(int fd, const char* bytes, std::size_t length);

inline bool write_all(int fd, std::string_view bytes) {
    return write_all(fd, bytes.data(), bytes.size());
}
