#pragma once

#include <termios.h>

#include "platform/core/terminal_restore.h"

namespace console {

// Puts a terminal's line settings back on every way out of a scope: the
// destructor does, and while it lives every signal that would end the
// process by its default action (a crash included) puts them back from its
// handler first, then ends the process as that signal would have, with its
// own status. A signal that something else catches is left to it (the
// screen's loop, which ends the program by unwinding through the destructor),
// and an ignored one stays ignored. One instance at a time.
class KeptLineSettings {
  public:
    KeptLineSettings(int terminal_fd, const termios& settings);
    ~KeptLineSettings();
    KeptLineSettings(const KeptLineSettings&) = delete;
    KeptLineSettings& operator=(const KeptLineSettings&) = delete;

  private:
    int terminal_;
    termios settings_;
    TerminalRestore restore_;
};

}  // namespace console
