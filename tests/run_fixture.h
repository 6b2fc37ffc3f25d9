#pragma once

#include <bit>
#include <cstdint>
#include <vector>

#include "animation/spindle_animation.h"
#include "platform/memory/memory_host.h"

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

using EventKind = MemoryHost::EventKind;
using Event = MemoryHost::Event;

// The plots of each cross-section, in order: the plots between two polls.
inline std::vector<std::vector<Event>> cross_sections(const MemoryHost& host) {
    std::vector<std::vector<Event>> sections(1);
    for (const Event& e : host.events()) {
        if (e.kind == EventKind::plot) sections.back().push_back(e);
        if (e.kind == EventKind::poll) sections.emplace_back();
    }
    while (!sections.empty() && sections.back().empty()) sections.pop_back();
    return sections;
}

// The display as the start-up script leaves it: drawing on page 1, showing
// page 0, the program's world window.
inline void set_up_display(MemoryHost& host) {
    host.select_screen(Platform::GRAPHICS_MODE, 1, 0);
    host.set_window(0, 1, 600, 400);
}
