#pragma once

#include <csignal>

namespace terminal {

// The signals that concern a full-screen terminal, caught while it is open and
// handed to the program's own loop: a handler only records the signal and
// wakes the loop, which restores the terminal itself (or, after a continue,
// sets it up again). SIGINT, SIGTERM, SIGHUP and SIGTSTP that were ignored
// when the program started stay ignored. The other signals that end a
// process are FullScreenRestore's.
// One instance at a time; the destructor puts the previous handlers back.
class TerminalSignals {
  public:
    TerminalSignals();
    ~TerminalSignals();
    TerminalSignals(const TerminalSignals&) = delete;
    TerminalSignals& operator=(const TerminalSignals&) = delete;

    // Readable whenever a signal has arrived since the last `clear_wake`.
    int wake_fd() const;
    void clear_wake();

    // The first ending signal received, or 0.
    int ending_signal() const;
    // True once per Ctrl+Z (SIGTSTP) received.
    bool take_suspend();
    // True once per change of the terminal's size (SIGWINCH) received.
    bool take_resize();
    // True once per continue (SIGCONT) received: after a stop from outside
    // (SIGSTOP, or SIGTTIN in the background) or a Ctrl+Z.
    bool take_continue();

    // Stops the process as an uncaught SIGTSTP would; returns once continued.
    void stop_process();

    // Whether the signal is one of those handed to the loop that end the
    // program (SIGINT, SIGTERM, SIGHUP).
    static bool ends_through_loop(int signal_number);

    // SIGINT, SIGTERM, SIGHUP, SIGTSTP, SIGWINCH, SIGCONT
    static constexpr int CAUGHT_COUNT = 6;

  private:
    struct sigaction previous_[CAUGHT_COUNT] {};
};

}  // namespace terminal
