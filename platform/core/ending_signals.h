#pragma once

// For the back ends that change a terminal and must put it back whatever ends
// the process: which signals end it, and how a handler then ends the process
// as the signal would have (catch_signal.h installs the handler, and
// terminal_restore.h is the whole of it for a terminal). Everything a handler
// calls here is async-signal-safe. POSIX only: the back ends of a desktop
// process include it, the logic and the shared host code do not.

#include <signal.h>
#include <unistd.h>

#include <cstddef>

namespace ending_signals {

// The signals whose default action ends the process, with or without a core
// dump, that a handler can catch (SIGKILL cannot), the real-time ones aside.
inline constexpr int STANDARD[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,  SIGUSR1, SIGSEGV,
    SIGUSR2,   SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};

// Calls `visit(signal_number)` for every signal whose default action ends the
// process: the standard ones, then every real-time signal.
template <class Visit>
void for_each(Visit visit) {
    for (const int signal_number : STANDARD) visit(signal_number);
    for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) {
        visit(signal_number);
    }
}

// Ends the process by `signal_number` with its default action (the status a
// shell reports as 128 plus its number, a core dump where it makes one).
// Async-signal-safe, for the end of a handler.
[[noreturn]] inline void end_by(int signal_number) {
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    sigaction(signal_number, &default_action, nullptr);
    sigset_t only{};
    sigemptyset(&only);
    sigaddset(&only, signal_number);
    // Raised while it is blocked (inside its own handler) it would wait for
    // the handler to return: unblocked, it ends the process here.
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal_number);
    // Only a signal whose default the host changed could get here.
    _exit(128 + signal_number);
}

}  // namespace ending_signals
