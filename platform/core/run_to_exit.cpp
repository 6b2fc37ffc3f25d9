#include "platform/core/run_to_exit.h"

#include <exception>
#include <string>

namespace {

// The program's own end is a success only with the display there to its
// end: one found gone meanwhile (it went away as the input ended, say) takes
// the fatal path.
ProgramEnded confirmed(Host& host, ProgramEnded end) {
    try {
        host.close_at_normal_end();
    } catch (const IllegalFunctionCall& failure) {
        return host.fatal_path(failure);
    }
    return end;
}

}  // namespace

ProgramEnded run_to_exit(Host& host, TextScreen& text_screen,
                         const std::function<void()>& program) {
    constexpr ProgramEnded FAILURE{1};
    try {
        try {
            program();
        } catch (const IllegalFunctionCall& failure) {
            return host.fatal_path(failure);
        }
    } catch (const ProgramEnded& end) {
        if (end.status == 0) return confirmed(host, end);
        return end;
    } catch (const std::exception& error) {
        // The screen goes first, so that the message is not drawn over.
        host.close_screen();
        text_screen.write_message(std::string("spindles: ") + error.what() + "\n");
        return FAILURE;
    }
    // The program never returns by itself; if it did, that is a failure too.
    return FAILURE;
}
