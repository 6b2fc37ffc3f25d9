#pragma once

#include <signal.h>
#include <termios.h>

namespace console {

// Holds a terminal in the line settings a wait needs while the process may be
// stopped and continued: a shell with job control puts its own settings back
// when the job stops (Ctrl+Z, SIGSTOP) and leaves them at `fg`, so at every
// continue (SIGCONT) that finds the terminal the process's own (in its
// foreground process group) the held settings are put back. A continue in the
// background changes nothing; the `fg` that follows sends another. The
// previous disposition of SIGCONT comes back with the destructor. One
// instance at a time.
class HeldLineSettings {
  public:
    HeldLineSettings(int terminal_fd, const termios& settings);
    ~HeldLineSettings();
    HeldLineSettings(const HeldLineSettings&) = delete;
    HeldLineSettings& operator=(const HeldLineSettings&) = delete;

  private:
    struct sigaction previous_ {};
};

}  // namespace console
