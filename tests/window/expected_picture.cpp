// Prints the picture a run of the program shows while it waits for a byte of
// standard input: 320x200 colour attributes, row by row from the top.
//
//   window_expected_picture DRAWING_BYTES PLAYBACK_BYTES
//
// The run's input is DRAWING_BYTES bytes that are neither Enter nor Esc,
// then Enter (which ends the drawing), then PLAYBACK_BYTES more such bytes;
// the picture is the one on screen when the program waits for the next.

#include <cstdio>
#include <cstdlib>

#include "tests/support/program_run.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s DRAWING_BYTES PLAYBACK_BYTES\n", argv[0]);
        return 2;
    }
    const long drawing_bytes = std::atol(argv[1]);
    const long playback_bytes = std::atol(argv[2]);
    ProgramRun run;
    run.memory.set_recording(false);
    // A byte that is not Enter polls like no key at all in the drawing and in
    // playback alike.
    run.keys().key_arrives(drawing_bytes + 1, KeyString::ordinary(keys::ENTER));
    run.keys().stop_after_polls(drawing_bytes + 1 + playback_bytes);
    const auto outcome = run.run_program();
    if (outcome.terminated) {
        std::fprintf(stderr, "the run ended before its input did\n");
        return 1;
    }
    const Page& shown = run.display().visual();
    return std::fwrite(shown.data(), 1, shown.size(), stdout) == shown.size() ? 0 : 1;
}
