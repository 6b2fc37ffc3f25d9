#include "tests/oracle/input_end.h"

#include <algorithm>

namespace {

// The first `polls` bytes as a script, one key just before each poll; a run
// that needs more is stopped where they run out.
KeyScript script_of(std::span<const std::uint8_t> bytes, std::size_t polls) {
    KeyScript script;
    script.arrivals.reserve(polls);
    for (std::size_t i = 0; i < polls; ++i) {
        script.arrivals.push_back({static_cast<long>(i) + 1, KeyString::ordinary(bytes[i])});
    }
    script.poll_limit = static_cast<long>(polls);
    if (polls == bytes.size()) {
        script.input_ends_at = static_cast<long>(polls) + 1;
        script.poll_limit = *script.input_ends_at;
    }
    return script;
}

}  // namespace

KeyScript input_key_script(std::span<const std::uint8_t> bytes) {
    return script_of(bytes, bytes.size());
}

InputEnd predict_input_end(std::span<const std::uint8_t> bytes) {
    // Runs on random bytes end within a few hundred polls, so the model looks
    // at a short prefix first and a longer one only when the run gets past it.
    std::size_t polls = std::min<std::size_t>(bytes.size(), 4096);
    for (;;) {
        const RunEnd end = predict_run(script_of(bytes, polls));
        if (end.why != RunEnd::Why::stopped) {
            InputEnd result;
            result.why = end.why;
            // The poll that finds the end of input reads nothing.
            result.bytes_read = static_cast<std::uint64_t>(end.ending_poll) -
                                (end.why == RunEnd::Why::end_of_input ? 1 : 0);
            result.frames = end.pages_shown.size();
            return result;
        }
        polls = std::min(bytes.size(), 2 * polls);
    }
}
