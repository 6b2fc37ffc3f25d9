#include "platform/console/kept_line_settings.h"

#include <unistd.h>

#include "platform/core/ending_signals.h"

namespace console {

namespace {

// What the handler puts back: set before any signal is caught.
int kept_terminal = -1;
termios kept_settings{};

extern "C" void restore_line_settings_and_end(int signal_number) {
    // Every signal is blocked in here, SIGTTOU included: a process in the
    // background restores instead of stopping.
    tcsetattr(kept_terminal, TCSANOW, &kept_settings);
    ending_signals::end_by(signal_number);
}

}  // namespace

KeptLineSettings::KeptLineSettings(int terminal_fd, const termios& settings) {
    kept_terminal = terminal_fd;
    kept_settings = settings;
    ending_signals::for_each([this](int signal_number) {
        struct sigaction current {};
        sigaction(signal_number, nullptr, &current);
        const bool by_default =
            (current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_DFL;
        if (!by_default) return;
        ending_signals::catch_signal(signal_number, restore_line_settings_and_end,
                                     &previous_[signal_number]);
        caught_[signal_number] = true;
    });
}

KeptLineSettings::~KeptLineSettings() {
    // The settings first: a signal until the handlers are gone puts them
    // back once more, never leaves them changed.
    tcsetattr(kept_terminal, TCSANOW, &kept_settings);
    for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
        if (caught_[signal_number]) sigaction(signal_number, &previous_[signal_number], nullptr);
    }
}

}  // namespace console
