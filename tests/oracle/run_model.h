#pragma once

#include <cstdint>
#include <vector>

#include "tests/oracle/key_script.h"

// Where a run ends, told from its keys alone, without the program: an oracle
// for whole runs. Written from the rules of the drawing and the playback as
// a user sees them, with none of the program's code.
struct RunEnd {
    enum class Why { esc, enter, end_of_input, stopped };
    Why why = Why::stopped;
    // The poll that ended the run (or the last one served when stopped).
    long ending_poll = 0;
    // The page each frame of playback showed, in order.
    std::vector<int> pages_shown;
    // The idle steps of each frame's count-down.
    std::vector<std::int64_t> idle_steps;

    friend bool operator==(const RunEnd&, const RunEnd&) = default;
};

const char* name_of(RunEnd::Why why);

RunEnd predict_run(const KeyScript& script);
