#pragma once

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "platform/core/key_string.h"

namespace memory {

// What happened on the in-memory display, in order: the program's calls,
// and what the screen was given to show.
struct SelectScreen {
    int active;
    int visual;
    friend bool operator==(const SelectScreen&, const SelectScreen&) = default;
};
struct ClearScreen {
    std::optional<int> page;  // none: the start-up text screen
    friend bool operator==(const ClearScreen&, const ClearScreen&) = default;
};
struct CopyPage {
    int source;
    int destination;
    friend bool operator==(const CopyPage&, const CopyPage&) = default;
};
struct Plot {
    int page;  // the active page
    float x;
    float y;
    bool drawn;  // the display set a pixel of the active page for it
};
// A whole-page change of the visual page, as the screen showed it.
struct PageShown {
    std::uint64_t digest;  // 0 when the log keeps no digests
    // The refresh of the virtual 60 Hz display it went out on, counted from
    // the first page's.
    std::int64_t refresh;
    friend bool operator==(const PageShown&, const PageShown&) = default;
};
// Pixels plotted onto the visual page, shown without waiting for a refresh.
struct PixelsShown {
    std::uint64_t digest;  // 0 when the log keeps no digests
};
struct Poll {
    KeyString key;
};
// Consecutive idle steps, counted together.
struct IdleSteps {
    std::int64_t count;
};
struct Terminate {};

using Event = std::variant<SelectScreen, ClearScreen, CopyPage, Plot, PageShown, PixelsShown, Poll,
                           IdleSteps, Terminate>;

class EventLog {
  public:
    void record(const Event& event);
    // Whether to keep the log (off for benchmarks).
    void set_recording(bool on) { recording_ = on; }
    bool recording() const { return recording_; }
    // Whether pages shown carry a digest of their picture (the dearest part
    // of the log: a digest reads the whole page).
    void set_digesting(bool on) { digesting_ = on; }
    bool digesting() const { return recording_ && digesting_; }

    const std::vector<Event>& events() const { return events_; }

    // Every event of one kind, in order.
    template <class Kind>
    std::vector<Kind> all() const {
        std::vector<Kind> found;
        for (const Event& event : events_) {
            if (const Kind* e = std::get_if<Kind>(&event)) found.push_back(*e);
        }
        return found;
    }

    // The lengths of the count-downs, one entry per run of idle steps.
    std::vector<std::int64_t> idle_runs() const;

  private:
    std::vector<Event> events_;
    bool recording_ = true;
    bool digesting_ = true;
};

template <class Kind>
bool is(const Event& event) {
    return std::holds_alternative<Kind>(event);
}

}  // namespace memory
