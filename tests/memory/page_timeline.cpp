// Prints when each whole-page change of a run in memory goes out, in
// refreshes of the PC's 60 Hz display from the first (the mode switch's),
// one a line, for the end-to-end tests to hold a real screen's pace against:
//
//   spindles_page_timeline CHANGES
//
// The drawing's first CHANGES page changes, no key pressed.

#include <cstdio>
#include <cstdlib>

#include "tests/support/program_run.h"

int main(int argc, char** argv) {
    const long changes = argc == 2 ? std::strtol(argv[1], nullptr, 10) : 0;
    if (changes < 1) {
        std::fprintf(stderr, "usage: %s CHANGES\n", argc > 0 ? argv[0] : "spindles_page_timeline");
        return 2;
    }
    ProgramRun run;
    run.memory.log().set_digesting(false);
    // A poll follows each page step.
    run.keys().stop_after_polls(changes);
    run.run_program();
    long printed = 0;
    for (const memory::PageShown& shown : run.log().all<memory::PageShown>()) {
        if (printed++ == changes) break;
        std::printf("%lld\n", static_cast<long long>(shown.refresh));
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
