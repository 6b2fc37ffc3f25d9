#include <cstdio>

#include "platform/host/real_host.h"
#include "platform/host/redirected_input.h"
#include "platform/program_ended.h"

int RealHost::fatal_path(const IllegalFunctionCall& failure) {
    // A failure must not look like success to a shell or a script, so the
    // status is 1 whatever ends the wait for the key.
    constexpr int FAILURE_STATUS = 1;
    try {
        if (screen_) screen_->prepare_for_message();
        std::fprintf(stderr, "Illegal function call\n%s\nHit any key to return to system\n",
                     failure.place().c_str());
        std::fflush(stderr);
        wait_for_any_key(stdin_is_terminal_, [this] {
            if (screen_) screen_->handle_events_until(std::chrono::steady_clock::now(), nullptr);
        });
    } catch (const ProgramEnded& end) {
        // A signal during the wait keeps its own status; a closed window is
        // still a failure.
        if (end.status != 0) {
            screen_.reset();
            return end.status;
        }
    } catch (const IllegalFunctionCall&) {
    }
    screen_.reset();
    return FAILURE_STATUS;
}
