#pragma once

#include <signal.h>
#include <termios.h>

#include <cstddef>
#include <optional>
#include <string_view>

#include "platform/core/ending_signals.h"

// Puts a terminal back from inside a signal handler, for a back end that
// changed it: while caught, every signal whose default action ends the
// process (a crash included) first writes the bytes that undo the change
// (leaving a full screen, say) to the terminal and puts back its line
// settings, then ends the process as that signal would have, so that its
// status is the signal's own. Which signals it leaves to their present
// disposition is the caller's choice at each catch; released, the caught
// ones have their previous dispositions again. POSIX only.
//
// Several may exist; one at a time is caught. The destructor releases.
class TerminalRestore {
  public:
    // Room for the bytes written before the line settings; longer ones are
    // cut.
    static constexpr std::size_t BYTES_CAPACITY = 256;

    // Without `line_settings`, none are put back.
    TerminalRestore(int terminal_fd, std::string_view bytes, std::optional<termios> line_settings);
    ~TerminalRestore();
    TerminalRestore(const TerminalRestore&) = delete;
    TerminalRestore& operator=(const TerminalRestore&) = delete;

    // Catches every signal that ends the process by default but those for
    // which `leaves_alone(signal_number, current_disposition)` is true.
    // Caught already, it changes nothing.
    template <class LeavesAlone>
    void catch_signals(LeavesAlone leaves_alone) {
        if (caught_) return;
        caught_ = true;
        hand_to_handler();
        ending_signals::for_each([&](int signal_number) {
            struct sigaction current {};
            sigaction(signal_number, nullptr, &current);
            if (!leaves_alone(signal_number, current)) catch_one(signal_number);
        });
    }
    void release_signals();

    // Whether a disposition is the default one, nothing else's handler.
    static bool by_default(const struct sigaction& disposition);

  private:
    void hand_to_handler() const;
    void catch_one(int signal_number);

    int terminal_;
    char bytes_[BYTES_CAPACITY];
    std::size_t length_;
    termios line_settings_{};
    bool line_settings_known_;
    bool caught_ = false;
    bool caught_signal_[NSIG] = {};
    struct sigaction previous_[NSIG] {};
};
