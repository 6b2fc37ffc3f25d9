#pragma once

#include <bit>
#include <cstdint>

#include "animation/spindle_animation.h"
#include "platform/memory/memory_host.h"

inline std::uint32_t bits(float value) { return std::bit_cast<std::uint32_t>(value); }

inline KeyString enter() { return KeyString::ordinary(keys::ENTER); }
inline KeyString esc() { return KeyString::ordinary(keys::ESC); }
inline KeyString left_arrow() { return KeyString::extended(keys::SCAN_LEFT); }
inline KeyString right_arrow() { return KeyString::extended(keys::SCAN_RIGHT); }

// The program on the in-memory host, with the host and the state in reach.
struct ProgramRun {
    MemoryHost host;
    SpindleAnimation animation{host};

    RunOutcome run_program() {
        return run_until_end([this] { animation.run_program(); });
    }
    RunOutcome run_playback() {
        return run_until_end([this] { animation.run_playback(); });
    }
};

// The number of polls the whole drawing makes: one per cross-section.
inline constexpr long DRAWING_POLLS = 570 + 570 + 570 + 762;
