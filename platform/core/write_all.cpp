/*
 * Repeats write on the unsent rest until none is left, an error ends it or too many tries stall.
 */
#include "platform/core/write_all.h"

#include <unistd.h>

#include <cerrno>

namespace {

constexpr int TRIES_WITHOUT_PROGRESS = 64;

}  // namespace

bool write_all(int fd, const char* bytes, std::size_t length) {
    for (int fruitless = 0; length > 0 && fruitless < TRIES_WITHOUT_PROGRESS;) {
        const ssize_t written = write(fd, bytes, length);
        if (written > 0) {
            bytes += written;
            length -= static_cast<std::size_t>(written);
        } else if (written < 0 && errno != EINTR && errno != EAGAIN) {
            return false;
        } else {
            // Progress never resets this count, so 64 fruitless tries end the call even when
            // partial writes come between them.
            ++fruitless;
        }
    }
    return length == 0;
}
