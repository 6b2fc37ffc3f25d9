#pragma once

// The one way the back ends install a signal handler. POSIX only: the back
// ends of a desktop process include it, the logic and the shared host code
// do not.

#include <signal.h>

namespace signal_handling {

// How a handler runs.
enum class Handler {
    // Puts something back before the process ends, or takes a crash back:
    // every other signal waits while it runs, so that two never restore at
    // once, and it runs on a stack of its own, so that a crash by stack
    // overflow still reaches it.
    restores_and_ends,
    // Notes the signal, or puts a setting back, and returns: other signals may
    // arrive meanwhile, and a read or write it interrupted resumes after it.
    returns,
};

// A handler's own stack, kept when the thread has one already (a
// sanitizer's, say).
inline void use_alternate_stack() {
    alignas(16) static char stack[1 << 16];
    stack_t current{};
    if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) == 0) return;
    stack_t own{};
    own.ss_sp = stack;
    own.ss_size = sizeof stack;
    sigaltstack(&own, nullptr);
}

// Installs `handler` for `signal_number`, run as `kind` says, keeping the
// disposition it replaces in `previous` when that is given.
inline void catch_signal(int signal_number, void (*handler)(int), Handler kind,
                         struct sigaction* previous = nullptr) {
    struct sigaction action {};
    action.sa_handler = handler;
    if (kind == Handler::restores_and_ends) {
        use_alternate_stack();
        sigfillset(&action.sa_mask);
        action.sa_flags = SA_ONSTACK;
    } else {
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
    }
    sigaction(signal_number, &action, previous);
}

}  // namespace signal_handling
