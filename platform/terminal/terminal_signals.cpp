/*
 * Turns signals into flags that the program's loop polls, and wakes a sleeping loop through a
 * pipe. The handler sets a flag and then writes a byte, so a loop that calls clear_wake() before
 * it reads the flags misses nothing: a signal landing in between leaves a new byte. Flags and pipe
 * are globals, because a handler is given only the signal number.
 */
#include "platform/terminal/terminal_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <iterator>

#include "platform/core/catch_signal.h"

namespace terminal {

namespace {

constexpr int CAUGHT[TerminalSignals::CAUGHT_COUNT] = {SIGINT,  SIGTERM,  SIGHUP,
                                                       SIGTSTP, SIGWINCH, SIGCONT};

// Flags, not counters: two resizes before the loop looks are taken as one.
volatile std::sig_atomic_t ending_signal_received = 0;
volatile std::sig_atomic_t suspend_received = 0;
volatile std::sig_atomic_t resize_received = 0;
volatile std::sig_atomic_t continue_received = 0;
// At -1 the handler's write just fails, and the flags alone carry the signal.
int wake_pipe[2] = {-1, -1};

// A job started with these ignored (nohup, a background job without job
// control) keeps them ignored. A change of size and a continue only ever
// concern the picture.
bool keeps_ignored(int signal_number) {
    return signal_number != SIGWINCH && signal_number != SIGCONT;
}

extern "C" void record_signal(int signal_number) {
    // The write below may change errno, which the interrupted code may be about to read.
    const int saved_errno = errno;
    if (signal_number == SIGTSTP) {
        suspend_received = 1;
    } else if (signal_number == SIGWINCH) {
        resize_received = 1;
    } else if (signal_number == SIGCONT) {
        continue_received = 1;
    } else if (ending_signal_received == 0) {
        ending_signal_received = signal_number;
    }
    const char byte = 0;
    // The pipe does not block: when it is full the write fails, and the bytes already there still
    // wake the loop.
    [[maybe_unused]] const ssize_t written = write(wake_pipe[1], &byte, 1);
    errno = saved_errno;
}

// Writes to the terminal and reads resume after the handler; the loop
// notices the signal at its next check, at most a frame later.
void hand_to_loop(int signal_number) {
    signal_handling::catch_signal(signal_number, record_signal, signal_handling::Handler::returns);
}

}  // namespace

TerminalSignals::TerminalSignals() {
    ending_signal_received = 0;
    suspend_received = 0;
    resize_received = 0;
    continue_received = 0;
    // Made before the first handler goes in, so a handler finds the pipe ready.
    if (pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) wake_pipe[0] = wake_pipe[1] = -1;
    for (std::size_t i = 0; i < std::size(CAUGHT); ++i) {
        sigaction(CAUGHT[i], nullptr, &previous_[i]);
        if (keeps_ignored(CAUGHT[i]) && previous_[i].sa_handler == SIG_IGN) continue;
        hand_to_loop(CAUGHT[i]);
    }
}

TerminalSignals::~TerminalSignals() {
    // Handlers go back before the pipe closes; otherwise a late signal could write into a
    // descriptor number reused by another file.
    for (std::size_t i = 0; i < std::size(CAUGHT); ++i)
        sigaction(CAUGHT[i], &previous_[i], nullptr);
    for (int& fd : wake_pipe) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
}

bool TerminalSignals::ends_through_loop(int signal_number) {
    return signal_number == SIGINT || signal_number == SIGTERM || signal_number == SIGHUP;
}

int TerminalSignals::wake_fd() const {
    return wake_pipe[0];
}

void TerminalSignals::clear_wake() {
    char drained[64];
    while (wake_pipe[0] >= 0 && read(wake_pipe[0], drained, sizeof drained) > 0) {
    }
}

int TerminalSignals::ending_signal() const {
    return ending_signal_received;
}

bool TerminalSignals::take_suspend() {
    if (suspend_received == 0) return false;
    // Cleared before the caller acts, so a Ctrl+Z during that work is kept for the next call.
    suspend_received = 0;
    return true;
}

bool TerminalSignals::take_resize() {
    if (resize_received == 0) return false;
    resize_received = 0;
    return true;
}

bool TerminalSignals::take_continue() {
    if (continue_received == 0) return false;
    continue_received = 0;
    return true;
}

void TerminalSignals::stop_process() {
    struct sigaction stop {};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    sigaction(SIGTSTP, &stop, nullptr);
    // With the default action in place the process stops inside this call; the handler goes back
    // in once it continues.
    raise(SIGTSTP);
    hand_to_loop(SIGTSTP);
}

}  // namespace terminal
