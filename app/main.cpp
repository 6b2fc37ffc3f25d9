#include <cstdio>
#include <exception>

#include "animation/spindle_animation.h"
#include "platform/host/real_host.h"
#include "platform/program_ended.h"

// Takes no command line and reads no settings.
int main() {
    try {
        RealHost host;
        SpindleAnimation animation(host);
        try {
            animation.run_program();
        } catch (const IllegalFunctionCall& failure) {
            return host.fatal_path(failure);
        }
    } catch (const ProgramEnded& end) {
        return end.status;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "spindles: %s\n", error.what());
        return 1;
    }
}
