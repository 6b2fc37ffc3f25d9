#include "platform/console/typed_keys.h"

#include <termios.h>

namespace console {

std::optional<KeyString> TypedKeys::poll(const KeepAnswering& keep_answering) {
    keep_answering();
    return buffer_.take();
}

void TypedKeys::wait_for_any_key(const KeepAnswering& keep_answering) {
    termios saved{};
    if (tcgetattr(terminal_fd_, &saved) != 0) {
        read_one_byte(terminal_fd_, keep_answering, slice_);
        return;
    }
    termios raw = saved;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(terminal_fd_, TCSANOW, &raw);
    // Restored on every way out, a closed window included.
    struct Restore {
        int fd;
        const termios& saved;
        ~Restore() { tcsetattr(fd, TCSANOW, &saved); }
    } restore{terminal_fd_, saved};
    read_one_byte(terminal_fd_, keep_answering, slice_);
}

}  // namespace console
