#pragma once

#include <bit>
#include <cstdint>
#include <vector>

#include "animation/spindle_animation.h"
#include "platform/memory/memory_run.h"
#include "tests/support/drawing_facts.h"

inline std::uint32_t bits(float value) {
    return std::bit_cast<std::uint32_t>(value);
}

inline KeyString enter() {
    return KeyString::ordinary(keys::ENTER);
}
inline KeyString esc() {
    return KeyString::ordinary(keys::ESC);
}
inline KeyString left_arrow() {
    return KeyString::extended(keys::SCAN_LEFT);
}
inline KeyString right_arrow() {
    return KeyString::extended(keys::SCAN_RIGHT);
}

// The program on the in-memory back end, with the host and the state in
// reach.
struct ProgramRun {
    // Playback starting at `start_delay` idle steps a frame.
    explicit ProgramRun(float start_delay = INITIAL_DELAY)
        : animation(memory.platform(), start_delay) {}

    memory::MemoryRun memory;
    SpindleAnimation animation;

    Platform& platform() { return memory.platform(); }
    memory::ScriptedKeys& keys() { return memory.keys(); }
    const memory::EventLog& log() const { return memory.log(); }
    const PagedDisplay& display() const { return memory.display(); }

    memory::RunOutcome run_program() {
        return memory::run_until_end([this] { animation.run_program(); });
    }
    memory::RunOutcome run_playback() {
        return memory::run_until_end([this] { animation.run_playback(); });
    }
};

// The plots of each cross-section, in order: the plots between two polls.
inline std::vector<std::vector<memory::Plot>> cross_sections(const memory::EventLog& log) {
    std::vector<std::vector<memory::Plot>> sections(1);
    for (const memory::Event& e : log.events()) {
        if (const auto* plot = std::get_if<memory::Plot>(&e)) sections.back().push_back(*plot);
        if (memory::is<memory::Poll>(e)) sections.emplace_back();
    }
    while (!sections.empty() && sections.back().empty()) sections.pop_back();
    return sections;
}

// The display as the start-up script leaves it: drawing on page 1, showing
// page 0, the program's world window.
inline void set_up_display(Platform& platform) {
    platform.select_screen(Platform::GRAPHICS_MODE, 1, 0);
    platform.set_window(0, 1, 600, 400);
}
