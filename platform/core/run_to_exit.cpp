#include "platform/core/run_to_exit.h"

#include <exception>
#include <string>

#include "platform/core/program_ended.h"

int run_to_exit(Host& host, TextScreen& text_screen, const std::function<void()>& program) {
    constexpr int FAILURE_STATUS = 1;
    try {
        try {
            program();
        } catch (const IllegalFunctionCall& failure) {
            return host.fatal_path(failure);
        }
    } catch (const ProgramEnded& end) {
        return end.status;
    } catch (const std::exception& error) {
        // The screen goes first, so that the message is not drawn over.
        host.close_screen();
        text_screen.write_message(std::string("spindles: ") + error.what() + "\n");
        return FAILURE_STATUS;
    }
    // The program never returns by itself; if it did, that is a failure too.
    return FAILURE_STATUS;
}
