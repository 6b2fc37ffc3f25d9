#include "platform/console/kept_line_settings.h"

namespace console {

KeptLineSettings::KeptLineSettings(int terminal_fd, const termios& settings)
    : terminal_(terminal_fd), settings_(settings), restore_(terminal_fd, {}, settings) {
    restore_.catch_signals(
        [](int, const struct sigaction& current) { return !TerminalRestore::by_default(current); });
}

KeptLineSettings::~KeptLineSettings() {
    // The settings first (the handlers go with `restore_` after this): a
    // signal until then puts them back once more, never leaves them changed.
    tcsetattr(terminal_, TCSANOW, &settings_);
}

}  // namespace console
