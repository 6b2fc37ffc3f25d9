#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/keyboard_buffer.h"
#include "platform/paged_display.h"
#include "platform/platform.h"

// Thrown when a run reaches the poll limit a test set: the test stopped it,
// not the program.
struct RunStopped {};

// A host in memory: real pages and a real 15-key buffer, keys from a script,
// and a log of what the display did. `terminate` ends the run, not the process.
class MemoryHost : public Platform {
public:
    enum class EventKind {
        clear_screen,       // a = the page cleared, -1 for the text screen
        select_screen,      // a = active page, b = visual page
        copy_page,          // a = source, b = destination
        plot,               // a = active page, b = 1 when a pixel was set; x, y
        whole_page_change,  // a = visual page; frame = digest of what it shows
        poll,               // key = the result
        idle,               // a = consecutive idle steps, coalesced
        terminate,
    };
    struct Event {
        EventKind kind;
        std::int64_t a = 0;
        std::int64_t b = 0;
        KeyString key;
        std::uint64_t frame = 0;
        float x = 0;
        float y = 0;
    };

    // `key` is typed just before poll number `poll` (counted from 1) is served;
    // it goes through the keyboard buffer like a real keystroke.
    void key_arrives(int poll, KeyString key);
    // Typed before the program starts: taken by the first polls.
    void type(std::initializer_list<KeyString> keys);
    // Poll number `polls + 1` throws RunStopped.
    void stop_after_polls(long polls) { poll_limit_ = polls; }
    // Whether to keep the event log (off for benchmarks).
    void set_recording(bool on) { recording_ = on; }

    void select_screen(int mode, int active_page, int visual_page) override;
    void clear_screen() override;
    void set_window(float x1, float y1, float x2, float y2) override;
    void plot(float x, float y, int colour) override;
    void copy_page(int source, int destination) override;
    KeyString poll_key() override;
    [[noreturn]] void terminate() override;
    void idle_step() override;

    const PagedDisplay& display() const { return display_; }
    const std::vector<Event>& events() const { return events_; }
    long polls() const { return polls_; }
    long plots() const { return plots_; }
    long text_screen_clears() const { return text_screen_clears_; }
    // Keystrokes that found the keyboard buffer full.
    long dropped_keys() const { return dropped_keys_; }
    // The counts of consecutive idle steps, one entry per count-down.
    std::vector<std::int64_t> idle_runs() const;
    std::vector<Event> events_of(EventKind kind) const;

private:
    void note(VisualEffect effect);
    void record(Event event);

    PagedDisplay display_;
    KeyboardBuffer buffer_;
    std::vector<std::pair<int, KeyString>> arrivals_;  // in order of arrival
    std::size_t next_arrival_ = 0;
    std::vector<Event> events_;
    bool recording_ = true;
    long poll_limit_ = -1;
    long polls_ = 0;
    long plots_ = 0;
    long text_screen_clears_ = 0;
    long dropped_keys_ = 0;
};

// A digest of one page, to compare pictures without keeping them.
std::uint64_t page_digest(const Page& page);

struct RunOutcome {
    bool terminated = false;  // ended by the program itself
    int status = -1;
};

// Runs `routine` until the program ends or the test's poll limit stops it.
RunOutcome run_until_end(const std::function<void()>& routine);
