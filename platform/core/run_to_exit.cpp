#include "platform/core/run_to_exit.h"

#include <exception>
#include <string>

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

ProgramEnded finish_to_exit(Host& host, TextScreen& text_screen, ProgramEnded end) {
    constexpr ProgramEnded FAILURE{1};
    if (end.status != 0 || end.signal_number != 0) return end;
    try {
        try {
            host.finish_screen();
        } catch (const IllegalFunctionCall& failure) {
            // The display went away as the program ended (with the end of
            // its input, say): no success.
            return host.fatal_path(failure);
        }
    } catch (const std::exception& error) {
        host.close_screen();
        text_screen.write_message(std::string("spindles: ") + error.what() + "\n");
        return FAILURE;
    }
    return end;
}
