/*
 * Serves the program's calls from memory. Drawing calls other than set_window are logged first and
 * then applied to the display; the effect that comes back goes to note, so a call's event precedes
 * the picture it caused. The poll count decides when scripted keys enter the buffer. The poll
 * limit and terminate both leave by exceptions, which run_until_end turns into an outcome.
 */
#include "platform/memory/memory_host.h"

#include <algorithm>

#include "platform/program_ended.h"

void MemoryHost::key_arrives(int poll, KeyString key) {
    arrivals_.emplace_back(poll, key);
    // Only arrivals not yet served are sorted, so next_arrival_ stays valid. Stability keeps keys
    // for one poll in typing order: polls 3, 1, 3 become 1 and then the two 3s as given.
    std::stable_sort(arrivals_.begin() + static_cast<std::ptrdiff_t>(next_arrival_),
                     arrivals_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
}

void MemoryHost::type(std::initializer_list<KeyString> keys) {
    for (const KeyString& key : keys) key_arrives(1, key);
}

void MemoryHost::record(Event event) {
    if (!recording_) return;
    if (event.kind == EventKind::idle && !events_.empty() &&
        events_.back().kind == EventKind::idle) {
        // Three idle steps in a row leave one event with a = 3; another logged event in between
        // starts a new run.
        events_.back().a += event.a;
        return;
    }
    events_.push_back(event);
}

void MemoryHost::note(VisualEffect effect) {
    if (effect == VisualEffect::text_screen) ++text_screen_clears_;
    // Testing recording_ here as well spares the digest of a whole page when the log is off.
    if (effect == VisualEffect::whole_page && recording_) {
        record({EventKind::whole_page_change, display_.visual_page(), 0, {},
                page_digest(display_.visual())});
    }
}

void MemoryHost::select_screen(int mode, int active_page, int visual_page) {
    record({EventKind::select_screen, active_page, visual_page, {}, 0});
    note(display_.select_screen(mode, active_page, visual_page));
}

void MemoryHost::clear_screen() {
    record({EventKind::clear_screen, display_.in_graphics_mode() ? display_.active_page() : -1, 0,
            {}, 0});
    note(display_.clear_screen());
}

void MemoryHost::set_window(float x1, float y1, float x2, float y2) {
    note(display_.set_window(x1, y1, x2, y2));
}

void MemoryHost::plot(float x, float y, int colour) {
    ++plots_;
    if (recording_) {
        // Only the log needs to know whether a pixel was set: with the log
        // off (benchmarks) the point is not mapped a second time.
        const bool drawn = display_.window() ? display_.window()->map(x, y).has_value() : false;
        Event event{EventKind::plot, display_.active_page(), drawn, {}, 0};
        event.x = x;
        event.y = y;
        events_.push_back(event);
    }
    note(display_.plot(x, y, colour));
}

void MemoryHost::copy_page(int source, int destination) {
    record({EventKind::copy_page, source, destination, {}, 0});
    note(display_.copy_page(source, destination));
}

KeyString MemoryHost::poll_key() {
    // Tested before counting: with a limit of 2 the third call throws and polls_ stays 2.
    if (poll_limit_ >= 0 && polls_ >= poll_limit_) throw RunStopped{};
    ++polls_;
    // A key scripted for a poll already past is due as well: one added for poll 1 after five polls
    // arrives at the sixth.
    while (next_arrival_ < arrivals_.size() && arrivals_[next_arrival_].first <= polls_) {
        // A key the buffer refuses is counted and passed over, not tried again.
        if (!buffer_.push(arrivals_[next_arrival_].second)) ++dropped_keys_;
        ++next_arrival_;
    }
    const KeyString key = buffer_.take();
    record({EventKind::poll, 0, 0, key, 0});
    return key;
}

void MemoryHost::terminate() {
    record({EventKind::terminate, 0, 0, {}, 0});
    throw ProgramEnded{0};
}

void MemoryHost::idle_step() { record({EventKind::idle, 1, 0, {}, 0}); }

std::vector<MemoryHost::Event> MemoryHost::events_of(EventKind kind) const {
    std::vector<Event> found;
    std::copy_if(events_.begin(), events_.end(), std::back_inserter(found),
                 [kind](const Event& e) { return e.kind == kind; });
    return found;
}

std::vector<std::int64_t> MemoryHost::idle_runs() const {
    std::vector<std::int64_t> runs;
    for (const Event& e : events_) {
        if (e.kind == EventKind::idle) runs.push_back(e.a);
    }
    return runs;
}

std::uint64_t page_digest(const Page& page) {
    // FNV-1a, 64 bits.
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const std::uint8_t pixel : page) {
        hash ^= pixel;
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

RunOutcome run_until_end(const std::function<void()>& routine) {
    try {
        routine();
    } catch (const ProgramEnded& end) {
        return {true, end.status};
    } catch (const RunStopped&) {
        return {false, -1};
    }
    // A routine that simply returns gives the same outcome as one stopped by the poll limit.
    return {false, -1};
}
