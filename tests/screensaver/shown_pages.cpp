// Prints the pages a run with no keys shows, as the in-memory run gives
// them: one line a whole-page change, in order, the digest of the page
// (FNV-1a of its 64000 colour attributes, 16 hexadecimal digits).
//
//   screensaver_shown_pages PLAYBACK_FRAMES
//
// The run is the whole drawing, then PLAYBACK_FRAMES frames of playback.

#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "tests/support/drawing_facts.h"
#include "tests/support/program_run.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s PLAYBACK_FRAMES\n", argv[0]);
        return 2;
    }
    const long frames = std::atol(argv[1]);
    ProgramRun run;
    // Two polls a frame of playback; none of them finds a key.
    run.keys().stop_after_polls(DRAWING_POLLS + 2 * frames);
    const auto outcome = run.run_program();
    if (outcome.terminated) {
        std::fprintf(stderr, "the run ended by itself\n");
        return 1;
    }
    for (const auto& shown : run.log().all<memory::PageShown>()) {
        std::printf("%016" PRIx64 "\n", shown.digest);
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
