#include "platform/core/terminal_restore.h"

#include <algorithm>

#include "platform/core/catch_signal.h"
#include "platform/core/write_all.h"

namespace {

// What the handler puts back: those of the caught instance, set before any
// signal is caught and never changed while one is.
int restored_terminal = -1;
char restored_bytes[TerminalRestore::BYTES_CAPACITY];
std::size_t restored_length = 0;
termios restored_settings{};
bool restored_settings_known = false;

extern "C" void restore_terminal_and_end(int signal_number) {
    // Every signal is blocked in here, SIGTTOU included: a process the shell
    // has put in the background still restores instead of stopping.
    write_all(restored_terminal, restored_bytes, restored_length);
    if (restored_settings_known) tcsetattr(restored_terminal, TCSANOW, &restored_settings);
    ending_signals::end_by(signal_number);
}

}  // namespace

TerminalRestore::TerminalRestore(int terminal_fd, std::string_view bytes,
                                 std::optional<termios> line_settings)
    : terminal_(terminal_fd),
      length_(std::min(bytes.size(), sizeof bytes_)),
      line_settings_(line_settings.value_or(termios{})),
      line_settings_known_(line_settings.has_value()) {
    std::copy_n(bytes.data(), length_, bytes_);
}

TerminalRestore::~TerminalRestore() {
    release_signals();
}

bool TerminalRestore::by_default(const struct sigaction& disposition) {
    return (disposition.sa_flags & SA_SIGINFO) == 0 && disposition.sa_handler == SIG_DFL;
}

void TerminalRestore::hand_to_handler() const {
    restored_terminal = terminal_;
    std::copy_n(bytes_, length_, restored_bytes);
    restored_length = length_;
    restored_settings = line_settings_;
    restored_settings_known = line_settings_known_;
}

void TerminalRestore::catch_one(int signal_number) {
    signal_handling::catch_signal(signal_number, restore_terminal_and_end,
                                  signal_handling::Handler::restores_and_ends,
                                  &previous_[signal_number]);
    caught_signal_[signal_number] = true;
}

void TerminalRestore::release_signals() {
    if (!caught_) return;
    caught_ = false;
    for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
        if (!caught_signal_[signal_number]) continue;
        sigaction(signal_number, &previous_[signal_number], nullptr);
        caught_signal_[signal_number] = false;
    }
}
