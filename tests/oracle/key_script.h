#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/core/key_string.h"

// Keys for a whole run: each typed just before a chosen poll (polls counted
// from 1), and perhaps an end of the input at a chosen poll, as redirected
// input ends.
struct KeyScript {
    struct Arrival {
        long poll;
        KeyString key;
    };
    std::vector<Arrival> arrivals;  // in the order typed; polls never decrease
    std::optional<long> input_ends_at;
    // The run is stopped (not ended) at this poll, when it gets that far.
    long poll_limit = 0;

    std::string describe() const;
};

// A random script, the same for the same number on every machine: random keys
// (characters, Enter, Esc, the arrows and other extended keys) at random
// polls, bursts that overflow the keyboard buffer, Enter at any poll of the
// drawing, Esc and Enter at either poll of a frame.
KeyScript random_key_script(std::uint64_t number);

// A script read from arbitrary bytes, for the fuzzer: every byte string is a
// script.
KeyScript key_script_from_bytes(std::span<const std::uint8_t> bytes);
