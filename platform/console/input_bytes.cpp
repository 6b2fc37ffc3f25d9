/*
 * Waits in poll and reads only once it reports something, looping until a byte, the end or a
 * lasting error comes.
 */
#include "platform/console/input_bytes.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace console {

InputRead read_one_byte(int fd, const KeySource::KeepAnswering& keep_answering,
                        std::chrono::milliseconds slice) {
    for (;;) {
        pollfd input{fd, POLLIN, 0};
        const int ready = poll(&input, 1, keep_answering ? static_cast<int>(slice.count()) : -1);
        if (ready < 0 && errno != EINTR) return {std::nullopt, errno};
        if (ready > 0) {
            // poll reports a descriptor that is not open here, not by returning -1.
            if (input.revents & POLLNVAL) return {std::nullopt, EBADF};
            std::uint8_t byte = 0;
            const ssize_t got = read(fd, &byte, 1);
            if (got == 1) return {byte, 0};
            if (got == 0) return {std::nullopt, 0};
            if (errno != EINTR && errno != EAGAIN) return {std::nullopt, errno};
        }
        // Reached after a timeout, an interruption or EAGAIN, before waiting again.
        if (keep_answering) keep_answering();
    }
}

}  // namespace console
