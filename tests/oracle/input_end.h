#pragma once

#include <cstdint>
#include <span>

#include "tests/oracle/run_model.h"

// Where a run on redirected input ends: standard input holds `bytes`, each
// poll takes the next of them as an ordinary key, and the poll after the
// last finds the end of input.
struct InputEnd {
    RunEnd::Why why = RunEnd::Why::end_of_input;
    // The bytes the run reads: those of every poll up to the one that ended
    // it; nothing beyond.
    std::uint64_t bytes_read = 0;
    // Frames of playback shown, zero when the run ended in the drawing.
    std::uint64_t frames = 0;
};

// The whole input as a script: byte i (from 1) typed just before poll i, the
// end of input at the poll after the last.
KeyScript input_key_script(std::span<const std::uint8_t> bytes);

// The model's answer, looking only as far into `bytes` as the run gets.
InputEnd predict_input_end(std::span<const std::uint8_t> bytes);
