// Writes the loop of playback slowed by Left arrows, which redirected input
// cannot type (it gives one byte a key poll), as the recorder writes it, for
// the browsers' tests of its timing:
//   spindles_record_slowed_loop FILE LEFTS

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/recorder/recorded_run.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s FILE LEFTS\n", argv[0]);
        return 2;
    }
    recorder::RecordingChoice choice;
    choice.scale = recorder::PAGE_AS_IT_IS;
    choice.loop = true;
    const RecorderRun run = record(slowed_by_lefts(std::atoi(argv[2]), 30), choice, argv[1]);
    if (run.status != 0) std::fputs(run.message.c_str(), stderr);
    return run.status;
}
