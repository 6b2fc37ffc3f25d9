#pragma once

#include <cstddef>
#include <string_view>

#include "platform/core/terminal_restore.h"

namespace terminal {

// Puts the terminal back from inside a signal handler, for the signals that
// would end the process without coming back to the program's loop: SIGQUIT,
// SIGPIPE, SIGUSR1 and every other signal whose default action ends the
// process, the crashes (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) among them.
// While caught, such a signal writes the bytes that leave the full screen,
// puts back the line settings the terminal had when this was made, and then
// ends the process as the signal does by default, so that its status is the
// signal's own. The signals the loop takes (`is_taken_by_loop`) are left to
// it; a signal ignored when caught stays ignored.
//
// One instance at a time. Catch only while the full screen is up: released,
// the signals have their previous dispositions again (so that whatever comes
// next, the fatal path's wait for a key, can take them).
class FullScreenRestore {
  public:
    FullScreenRestore(std::string_view leave_bytes, int terminal_fd, bool (*is_taken_by_loop)(int));

    void catch_signals();
    void release_signals();

    // Room for the bytes that leave the full screen; longer ones are cut.
    static constexpr std::size_t LEAVE_BYTES_CAPACITY = TerminalRestore::BYTES_CAPACITY;

  private:
    bool (*is_taken_by_loop_)(int);
    TerminalRestore restore_;
};

}  // namespace terminal
