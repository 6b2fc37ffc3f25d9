/*
 * Keeps an ordered log in which neighbouring idle steps merge into one entry, so a long count-down
 * takes one element and idle_runs gives one count per run.
 */
#include "platform/memory/event_log.h"

namespace memory {

void EventLog::record(const Event& event) {
    if (!recording_) return;
    if (const auto* idle = std::get_if<IdleSteps>(&event); idle && !events_.empty()) {
        if (auto* last = std::get_if<IdleSteps>(&events_.back())) {
            last->count += idle->count;
            return;
        }
    }
    events_.push_back(event);
}

std::vector<std::int64_t> EventLog::idle_runs() const {
    std::vector<std::int64_t> runs;
    for (const IdleSteps& idle : all<IdleSteps>()) runs.push_back(idle.count);
    return runs;
}

}  // namespace memory
