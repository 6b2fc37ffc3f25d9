#include <string>

#include "platform/core/host.h"
#include "platform/core/program_ended.h"

ProgramEnded Host::fatal_path(const IllegalFunctionCall& failure) {
    // A failure must not look like success to a shell or a script, so the
    // status is 1 whatever ends the wait for the key.
    ProgramEnded end{1};
    try {
        if (screen_) screen_->prepare_for_message();
        if (!keys_.has_keys()) {
            // No key could end a wait: what failed, in one line.
            text_screen_.write_message("spindles: " + failure.place() + "\n");
        } else {
            text_screen_.write_message("Illegal function call\n" + failure.place() +
                                       "\nHit any key to return to system\n");
            // Keys typed on the screen do not count: the key is the text
            // mode's.
            keys_.wait_for_any_key([this] {
                if (screen_) screen_->handle_events_until(clock_.now(), nullptr);
            });
        }
    } catch (const ProgramEnded& ended) {
        // A signal during the wait ends the process as the signal; a closed
        // window is still a failure.
        if (ended.status != 0) end = ended;
    } catch (const IllegalFunctionCall&) {
        // The display went away while the message was up.
    }
    screen_.reset();
    return end;
}
