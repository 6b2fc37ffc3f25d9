#include "platform/console/typed_keys.h"

#include <termios.h>

#include "platform/console/held_line_settings.h"
#include "platform/console/kept_line_settings.h"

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
    // Put back on every way out: a key, a closed window, a signal.
    const KeptLineSettings kept(terminal_fd_, saved);
    termios raw = saved;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    // Stopped (Ctrl+Z) and brought back, the wait still takes a raw key.
    const HeldLineSettings held(terminal_fd_, raw);
    tcsetattr(terminal_fd_, TCSANOW, &raw);
    read_one_byte(terminal_fd_, keep_answering, slice_);
}

}  // namespace console
