#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/core/display_device.h"
#include "platform/core/program_ended.h"
#include "platform/memory/event_log.h"

namespace memory {

// A display in memory on the virtual refresh: records what it is given to
// show in the log, each page with the refresh it went out on. A test can
// make it type keys, end the program at its next events as a closed window
// or a signal would, or lose its display.
class RecordingDevice final : public DisplayDevice {
  public:
    // One call of wait_for_events.
    struct Wait {
        Deadline from;
        Deadline until;
        EventScope scope;
    };
    // One call of handle_events.
    struct Handling {
        Deadline at;
        EventScope scope;
        bool keys_given;  // keys typed went somewhere
    };

    // `forget_me` is set to null when the device goes, if it still points
    // at it.
    RecordingDevice(EventLog& log, RecordingDevice** forget_me);
    ~RecordingDevice() override;
    RecordingDevice(const RecordingDevice&) = delete;
    RecordingDevice& operator=(const RecordingDevice&) = delete;

    Clock::duration refresh_period() override;
    Showing stage_page(const Page& page) override;
    void show_staged() override;
    void page_stayed(long refreshes) override;
    void show_pixels(const Page& page) override;
    void handle_events(Deadline now, EventScope scope, KeyboardBuffer* keys) override;
    EventWait wait_for_events(Deadline now, Deadline until, EventScope scope) override;
    void prepare_for_message() override { ++messages_prepared_; }

    // Typed at the next handling of every event.
    void type_on_screen(KeyString key) { typed_.push_back(key); }
    // The next events handled, of any scope, throw this end.
    void end_at_next_events(ProgramEnded end) { end_ = end; }
    // The display goes away: from now on every call finds it gone.
    void lose_display() { display_lost_ = true; }

    // The first CALLS_KEPT of each, so that a count-down of millions of idle
    // steps does not fill the memory.
    static constexpr std::size_t CALLS_KEPT = 4096;
    const std::vector<Wait>& waits() const { return waits_; }
    const std::vector<Handling>& handlings() const { return handlings_; }
    // Every stay told, in order.
    const std::vector<long>& stays() const { return stays_; }
    long pages_presented() const { return pages_presented_; }
    long pixel_refreshes() const { return pixel_refreshes_; }
    long keys_dropped() const { return keys_dropped_; }
    long messages_prepared() const { return messages_prepared_; }

  private:
    // Throws the loss once the display is lost.
    void look_at_the_display() const;

    EventLog& log_;
    RecordingDevice** forget_me_;
    std::uint64_t staged_digest_ = 0;
    // The refresh the next page goes out on, counted from the first page's.
    std::int64_t refresh_ = 0;
    std::vector<Wait> waits_;
    std::vector<Handling> handlings_;
    std::vector<long> stays_;
    std::vector<KeyString> typed_;
    std::optional<ProgramEnded> end_;
    bool display_lost_ = false;
    long pages_presented_ = 0;
    long pixel_refreshes_ = 0;
    long keys_dropped_ = 0;
    long messages_prepared_ = 0;
};

}  // namespace memory
