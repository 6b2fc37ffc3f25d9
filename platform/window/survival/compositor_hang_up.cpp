/*
 * A thread polls the connection beside a pipe, and ends the process on a hang-up or itself on a
 * byte from the destructor. With no descriptor or no pipe, no thread starts and the destructor has
 * nothing to do.
 */
#include "platform/window/survival/compositor_hang_up.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace window {

namespace {

constexpr int STATUS_OF_A_LOST_DISPLAY = 1;

}  // namespace

ExitOnCompositorHangUp::ExitOnCompositorHangUp(int fd) {
    if (fd < 0 || pipe2(wake_, O_CLOEXEC) != 0) return;
    watching_ = std::thread([fd, stop = wake_[0]] {
        pollfd watched[] = {{fd, POLLRDHUP, 0}, {stop, POLLIN, 0}};
        for (;;) {
            if (poll(watched, 2, -1) < 0) {
                if (errno == EINTR) continue;
                return;
            }
            // Looked at before the stop request, so a hang-up seen in the same poll still ends the
            // process.
            if ((watched[0].revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0) {
                _exit(STATUS_OF_A_LOST_DISPLAY);
            }
            // Asked to stop, or the connection closed under the watch.
            if (watched[1].revents != 0 || (watched[0].revents & POLLNVAL) != 0) return;
        }
    });
}

ExitOnCompositorHangUp::~ExitOnCompositorHangUp() {
    if (!watching_.joinable()) return;
    const char stop = 0;
    while (write(wake_[1], &stop, 1) < 0 && errno == EINTR) {
    }
    // Joined before the pipe is closed, as the thread may still be polling it.
    watching_.join();
    close(wake_[0]);
    close(wake_[1]);
}

}  // namespace window
